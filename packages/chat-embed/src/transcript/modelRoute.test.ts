import { describe, expect, it } from "vitest";
import { assistant, model, text } from "./messageFixtures";
import { modelRoute } from "./modelRoute";

describe("modelRoute", () => {
  it.each<[string, unknown[], ReturnType<typeof modelRoute>]>([
    ["free deployment reads auto-routed", [{ group: "g", route: "g", deployment: "azure/free" }], { label: "auto-routed", fellBack: false }],
    ["auto-beta reads auto-routed", [{ group: "g", route: "g", deployment: "x/auto-beta" }], { label: "auto-routed", fellBack: false }],
    [
      "a fallback names its group",
      [{ group: "pool/claude", route: "pool/gpt", deployment: "openai/gpt-5" }],
      { label: "claude (fallback)", fellBack: true },
    ],
    [
      "distinct names joined in order",
      [
        { group: "g", route: "g", deployment: "openai/gpt-5" },
        { group: "g", route: "g", deployment: "east/gpt-5" },
        { group: "g", route: "g", deployment: "anthropic/claude" },
      ],
      { label: "gpt-5 → claude", fellBack: false },
    ],
    ["no deployment names nothing", [{ group: "g", route: "g", deployment: null }], null],
    ["malformed steps are ignored", [{ group: "g" }, "x", null, { group: 1, route: 1, deployment: "a/b" }], null],
  ])("%s", (_name, steps, expected) => {
    expect(modelRoute(assistant([model(steps), text("x")]))).toEqual(expected);
  });

  it("reads nothing without a model part", () => {
    expect(modelRoute(assistant([text("x")]))).toBeNull();
  });
});
