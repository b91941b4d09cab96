import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NewSkillPage } from "./NewSkillPage";

afterEach(() => cleanup());

function renderPage() {
  const onSave = vi.fn(async () => undefined);
  render(<NewSkillPage catalogNames={[]} departments={[]} firstSkill={false} onSave={onSave} openChat={() => undefined} />);
  return onSave;
}

const RAW = "---\nname: with-license\nlicense: MIT\ndescription: Use when\n---\n\n1. Step\n";

describe("raw markdown mode", () => {
  it("saves the raw text as typed, keeping keys the form has no field for", () => {
    const onSave = renderPage();
    fireEvent.click(screen.getByRole("button", { name: "Edit raw markdown" }));
    fireEvent.change(screen.getByLabelText("Raw editor · changes sync back to the form"), { target: { value: RAW } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(RAW, null, "library");
  });

  it("names the keys a save from the form would drop", () => {
    const onSave = renderPage();
    fireEvent.click(screen.getByRole("button", { name: "Edit raw markdown" }));
    fireEvent.change(screen.getByLabelText("Raw editor · changes sync back to the form"), { target: { value: RAW } });
    fireEvent.click(screen.getByRole("button", { name: "Edit in the form" }));
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("with-license");
    fireEvent.change(screen.getByLabelText("Description"), { target: { value: "Use when it matters" } });
    expect(screen.getByRole("status").textContent).toContain("license");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(
      '---\nname: with-license\ndescription: "Use when it matters"\n---\n\n1. Step\n',
      null,
      "library",
    );
  });
});
