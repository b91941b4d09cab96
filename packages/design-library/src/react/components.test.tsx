import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Checkbox } from "./Checkbox";
import { Input, type InputEventDetail } from "./Input";
import { Select } from "./Select";

describe("design library components", () => {
  it("Input reports its current text in the input event's detail.value", () => {
    const onInput = vi.fn<(event: CustomEvent<InputEventDetail>) => void>();
    render(<Input label="Agent name" onInput={onInput} />);
    const field = screen.getByLabelText("Agent name");
    fireEvent.input(field, { target: { value: "Weekly digest" } });
    expect(onInput).toHaveBeenCalledOnce();
    expect(onInput.mock.calls[0]?.[0].detail.value).toBe("Weekly digest");
  });

  it("Select and Checkbox report the chosen value and state", () => {
    const onSelect = vi.fn();
    const onCheck = vi.fn();
    render(
      <>
        <Select label="Model" options={[{ value: "a", label: "Alpha" }, { value: "b", label: "Beta" }]} onChange={onSelect} />
        <Checkbox label="Notify me" onChange={onCheck} />
      </>,
    );
    fireEvent.change(screen.getByLabelText("Model"), { target: { value: "b" } });
    fireEvent.click(screen.getByLabelText("Notify me"));
    expect(onSelect).toHaveBeenCalledWith("b");
    expect(onCheck).toHaveBeenCalledWith(true);
  });
});
