// The chat component reaches every host as the one module the import map names. A host that imports
// its sources by path, or a subpath of its specifier, gets a copy bundled into its own build: two
// instances on one page, each with its own classes and state.
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const EMBED_DIR = path.join(repoRoot, "packages", "chat-embed");
const SPECIFIER = "@orvia-studio/chat-embed";
const importPattern = /(?:\bfrom\s*|\bimport\s*\(?\s*)["']([^"']+)["']/g;

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const file = path.join(dir, name);
    if (statSync(file).isDirectory()) return name === "node_modules" ? [] : sourceFiles(file);
    return /\.(ts|tsx|mjs|js)$/.test(name) ? [file] : [];
  });
}

function hostSources() {
  const roots = ["packages", "shared"].flatMap((group) =>
    readdirSync(path.join(repoRoot, group)).map((name) => path.join(repoRoot, group, name, "src")),
  );
  roots.push(path.join(repoRoot, "root-config", "src"));
  return roots
    .filter((dir) => !dir.startsWith(EMBED_DIR + path.sep) && statSync(dir, { throwIfNoEntry: false })?.isDirectory())
    .flatMap(sourceFiles);
}

function importsOf(file) {
  return [...readFileSync(file, "utf8").matchAll(importPattern)].map((match) => match[1]);
}

describe("chat component boundary", () => {
  const files = hostSources();

  it("is imported by its bare specifier only, never by path or subpath", () => {
    const reachingIn = files.flatMap((file) =>
      importsOf(file)
        .filter((specifier) =>
          specifier.startsWith(".")
            ? path.resolve(path.dirname(file), specifier).startsWith(EMBED_DIR + path.sep)
            : specifier.startsWith(`${SPECIFIER}/`),
        )
        .map((specifier) => `${path.relative(repoRoot, file)} → ${specifier}`),
    );
    expect(reachingIn).toEqual([]);
  });

  it("is what the chat page takes its conversation, client and panel from", () => {
    const page = files.filter((file) => file.startsWith(path.join(repoRoot, "packages", "chat", "src") + path.sep));
    expect(page.some((file) => importsOf(file).includes(SPECIFIER))).toBe(true);
  });
});
