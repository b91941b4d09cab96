import { defineConfig } from "vitest/config";

export default defineConfig({
  define: { __ORVIA_HOSTED_APPS__: "[]" },
  test: {
    include: [
      "root-config/src/**/*.test.{ts,tsx}",
      "packages/*/src/**/*.test.{ts,tsx}",
      "shared/*/src/**/*.test.{ts,tsx}",
      "tools/frontend-build/**/*.test.mjs",
    ],
    environment: "jsdom",
    restoreMocks: true,
  },
});
