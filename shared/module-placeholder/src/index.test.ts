import { describe, expect, it } from "vitest";
import { createPlaceholderModule } from "./index";

describe("placeholder module", () => {
  it("mounts one line into the mount point and leaves it empty after unmount, repeatedly", async () => {
    document.body.innerHTML = '<div id="studio-root"></div>';
    const root = document.getElementById("studio-root")!;
    const lifecycles = createPlaceholderModule("Agents");
    await lifecycles.bootstrap();
    for (let round = 0; round < 2; round += 1) {
      await lifecycles.mount();
      expect(root.textContent).toBe("Agents is not available yet.");
      await lifecycles.unmount();
      expect(root.childNodes).toHaveLength(0);
    }
  });
});
