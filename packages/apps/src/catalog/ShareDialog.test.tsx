import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DirectoryPerson } from "../client/appSummary";
import { createOwnerNames } from "../people/ownerNames";
import { detailFixture } from "../testing/appFixture";
import { fakeDeps } from "../testing/fakeDeps";
import { ShareDialog } from "./ShareDialog";

const person = (id: string, displayName: string): DirectoryPerson => ({
  id,
  displayName,
  mail: "",
  userPrincipalName: id + "@brinwell.example",
  jobTitle: "",
});

describe("people search in the share dialog", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("searches 300 ms after the last keystroke and shows only the latest answer", async () => {
    const answers = new Map<string, (people: DirectoryPerson[]) => void>();
    const searchPeople = vi.fn((text: string) => new Promise<DirectoryPerson[]>((resolve) => answers.set(text, resolve)));
    const deps = fakeDeps({ searchPeople });
    render(
      <ShareDialog
        deps={deps}
        detail={detailFixture({ name: "Board" })}
        names={createOwnerNames(async () => null)}
        onChanged={() => undefined}
        onClose={() => undefined}
      />,
    );
    const box = screen.getByRole("searchbox", { name: "Search people" });
    fireEvent.change(box, { target: { value: "a" } });
    await act(async () => vi.advanceTimersByTime(200));
    fireEvent.change(box, { target: { value: " ad " } });
    await act(async () => vi.advanceTimersByTime(299));
    expect(searchPeople).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(searchPeople.mock.calls).toEqual([["ad"]]);

    fireEvent.change(box, { target: { value: "ada" } });
    await act(async () => vi.advanceTimersByTime(300));
    // The older search answers last and is ignored.
    await act(async () => answers.get("ada")!([person("ada", "Ada Lindqvist")]));
    await act(async () => answers.get("ad")!([person("adam", "Adam Old")]));
    expect(screen.getByText("Ada Lindqvist")).toBeTruthy();
    expect(screen.queryByText("Adam Old")).toBeNull();

    fireEvent.change(box, { target: { value: "   " } });
    expect(screen.queryByText("Ada Lindqvist")).toBeNull();
  });
});
