import { readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { buildEntries, resolveSource } from "./module-build.mjs";

// CDN layout: bw-design-library/<version>/react/<Component>/index.js, React taken from the page's import map.
export async function buildDesignLibrary(repoRoot, cdnDir, version) {
  const packageDir = path.join(repoRoot, "packages", "design-library");
  const componentsDir = path.join(packageDir, "src", "react");
  const input = {};
  for (const component of readdirSync(componentsDir, { withFileTypes: true })) {
    if (!component.isDirectory()) continue;
    const source = resolveSource(packageDir, `src/react/${component.name}/index`);
    if (source) input[`react/${component.name}/index`] = source;
  }
  const outDir = path.join(cdnDir, "bw-design-library", version);
  rmSync(outDir, { recursive: true, force: true });
  await buildEntries({ packageDir, outDir, input, external: [/^react$/, /^react\/jsx-runtime$/, /^react-dom$/] });
}
