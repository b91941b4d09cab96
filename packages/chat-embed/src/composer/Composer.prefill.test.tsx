import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TestRuntimeHost } from "../testing/TestRuntimeHost";
import { Composer } from "./Composer";

afterEach(cleanup);

const renderComposer = () =>
  render(
    <TestRuntimeHost>
      <Composer running={false} variant="empty" send={vi.fn()} attachments={null} />
    </TestRuntimeHost>,
  );

describe("Composer prefill from the address", () => {
  it("fills the composer from q once per page load, keeping other parameters and the fragment", () => {
    window.history.replaceState(null, "", "/?q=hello&x=1#a");
    renderComposer();
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("hello");
    expect(window.location.pathname + window.location.search + window.location.hash).toBe("/?x=1#a");
    cleanup();

    window.history.replaceState(null, "", "/?q=again");
    renderComposer();
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("");
    expect(window.location.search).toBe("?q=again");
  });
});
