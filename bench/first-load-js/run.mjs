// Prints, per route, the JavaScript a first page load fetches before the route's module can mount:
// the root document's classic scripts, the root module and its static imports, then the route's module entry and its static
// imports, bare specifiers resolved through the root document's import map. Sizes are brotli
// (quality 11, as embedded). The reference beside them is the shared React vendor set alone, measured
// in the same run. Each route also shows its size beyond the vendor set, what its dynamic imports fetch
// later on demand, and whether the canvas library (@xyflow/react) is in its first load. Usage: node bench/first-load-js/run.mjs [dist-desktop]
import { readFileSync, existsSync } from "node:fs";
import path from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const root = path.resolve(process.argv[2] ?? "dist-desktop");
const html = readFileSync(path.join(root, "index.html"), "utf8");
const importMap = JSON.parse(html.match(/<script type="importmap">([\s\S]*?)<\/script>/)[1]).imports;
const rootModule = html.match(/<script type="module" src="([^"]+)"/)[1];
// Classic scripts load with every page too: /config.js in the head, and in the desktop build the
// route snapshot script at the end of the body.
const classicScripts = [...html.matchAll(/<script src="([^"]+)"><\/script>/g)].map(([, src]) => src);

const brotliSize = (bytes) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

// Static imports only: `import … from "x"`, `import "x"`, `export … from "x"`; `import("x")` is lazy.
const staticImport = /(?:^|[;}\s])(?:import|export)\s*(?:[\w$*{}\s,]+?\s*from\s*)?["']([^"']+)["']/g;
const dynamicImport = /\bimport\(\s*["'`]([^"'`]+)["'`]\s*\)/g;
// A class name the canvas library's own code sets, present in any bundle that carries it.
const canvasLibraryMarker = "xyflow__viewport";

function resolve(specifier, fromPath) {
  if (specifier.startsWith("./") || specifier.startsWith("../") || specifier.startsWith("/")) {
    return new URL(specifier, `http://app${fromPath}`).pathname;
  }
  return importMap[specifier] ?? null;
}

function closure(entries, pattern = staticImport) {
  const seen = new Set();
  const queue = [...entries];
  while (queue.length > 0) {
    const urlPath = queue.pop();
    if (seen.has(urlPath) || !urlPath.startsWith("/")) continue;
    const file = path.join(root, urlPath);
    if (!existsSync(file)) throw new Error(`${urlPath} is imported but not built`);
    seen.add(urlPath);
    for (const [, specifier] of readFileSync(file, "utf8").matchAll(pattern)) {
      const target = resolve(specifier, urlPath);
      if (target) queue.push(target);
    }
  }
  return seen;
}

function measure(paths) {
  let raw = 0;
  let compressed = 0;
  for (const urlPath of paths) {
    const bytes = readFileSync(path.join(root, urlPath));
    raw += bytes.length;
    compressed += brotliSize(bytes);
  }
  return { files: paths.size, raw, compressed };
}

const kB = (n) => `${(n / 1000).toFixed(1)} kB`;
const shell = closure([...classicScripts, rootModule]);
const vendorPaths = closure(["react", "react-dom", "react-dom/client"].map((s) => importMap[s]));
const vendor = measure(vendorPaths);

const routes = Object.entries(importMap).filter(
  ([name, target]) =>
    name.startsWith("@orvia-studio/") && target.startsWith("/") && !/^\/(sdk|chat-embed)\//.test(target),
);
console.log(`reference: React vendor set ${kB(vendor.compressed)} brotli (${vendor.files} files)`);
console.log(`root document scripts alone: ${kB(measure(shell).compressed)} brotli`);
// Files the first load's dynamic imports reach (with their static imports) that it does not hold already.
function onDemand(firstLoad) {
  const lazyEntries = [...firstLoad].flatMap((urlPath) =>
    [...readFileSync(path.join(root, urlPath), "utf8").matchAll(dynamicImport)]
      .map(([, specifier]) => resolve(specifier, urlPath))
      .filter(Boolean),
  );
  return new Set([...closure(lazyEntries)].filter((urlPath) => !firstLoad.has(urlPath)));
}

const holdsCanvasLibrary = (paths) =>
  [...paths].some((urlPath) => readFileSync(path.join(root, urlPath), "utf8").includes(canvasLibraryMarker));

console.log("route module                      files   raw        brotli     x vendor  beyond vendor  on demand  canvas library");
for (const [name, target] of routes) {
  const all = new Set([...shell, ...closure([target])]);
  const m = measure(all);
  const lazy = onDemand(all);
  console.log(
    `${name.padEnd(33)} ${String(m.files).padStart(5)}   ${kB(m.raw).padEnd(10)} ${kB(m.compressed).padEnd(10)} ${(m.compressed / vendor.compressed).toFixed(2).padEnd(9)} ` +
      `${kB(measure(new Set([...all].filter((urlPath) => !vendorPaths.has(urlPath)))).compressed).padEnd(14)} ${(lazy.size ? kB(measure(lazy).compressed) : "-").padEnd(10)} ` +
      `${holdsCanvasLibrary(all) ? "first load" : holdsCanvasLibrary(lazy) ? "on demand" : "-"}`,
  );
}
