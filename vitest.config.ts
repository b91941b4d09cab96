import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  define: { __ORVIA_HOSTED_APPS__: "[]" },
  // At run time the import map serves the embed; tests take it from source.
  resolve: {
    alias: { "@orvia-studio/chat-embed": fileURLToPath(new URL("packages/chat-embed/src/main.tsx", import.meta.url)) },
  },
  test: {
    include: [
      "root-config/src/**/*.test.{ts,tsx}",
      "packages/*/src/**/*.test.{ts,tsx}",
      "shared/*/src/**/*.test.{ts,tsx}",
      "tools/frontend-build/**/*.test.mjs",
    ],
    environment: "jsdom",
    // Component tests that query by role run seconds on a busy 2-core machine; 5 s flakes.
    testTimeout: 20000,
    restoreMocks: true,
  },
});
