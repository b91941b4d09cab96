import { renderHook } from "@testing-library/react";
import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { useSettledPrefix } from "./useChatSnapshot";

const message = (id: string, text = id): UIMessage => ({ id, role: "assistant", parts: [{ type: "text", text }] });

describe("useSettledPrefix", () => {
  it("hands the same array back while only the last message changes, and a new one otherwise", () => {
    const settled = [message("a"), message("b")];
    const { result, rerender } = renderHook(({ messages }) => useSettledPrefix(messages), {
      initialProps: { messages: [...settled, message("c", "Hel")] },
    });
    const first = result.current;
    expect(first).toEqual(settled);

    rerender({ messages: [...settled, message("c", "Hello")] });
    expect(result.current).toBe(first);

    const next = message("d");
    rerender({ messages: [...settled, message("c", "Hello"), next] });
    expect(result.current).not.toBe(first);
    expect(result.current.map((item) => item.id)).toEqual(["a", "b", "c"]);

    rerender({ messages: [settled[0]!, message("b", "edited"), message("c"), next] });
    expect(result.current[1]!.parts).toEqual([{ type: "text", text: "edited" }]);
  });
});
