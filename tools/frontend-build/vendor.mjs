import { createRequire } from "node:module";
import path from "node:path";
import { build } from "vite";

// React ships CommonJS only, so each shared runtime entry re-exports the CommonJS object by an explicit
// list of names; `export *` would leave only `default` once bundled.
export const VENDOR_ENTRIES = {
  react: "react",
  "react-dom": "react-dom",
  "react-dom-client": "react-dom/client",
  "react-jsx-runtime": "react/jsx-runtime",
};

const VIRTUAL_PREFIX = "\0orvia-vendor:";

function exportedNames(repoRoot, specifier) {
  const names = new Set();
  const previous = process.env.NODE_ENV;
  for (const mode of ["production", "development"]) {
    process.env.NODE_ENV = mode;
    const require = createRequire(path.join(repoRoot, "package.json"));
    for (const key of Object.keys(require.cache)) {
      if (/[\\/]node_modules[\\/](react|react-dom|scheduler)[\\/]/.test(key)) delete require.cache[key];
    }
    for (const name of Object.keys(require(specifier))) names.add(name);
  }
  if (previous === undefined) delete process.env.NODE_ENV;
  else process.env.NODE_ENV = previous;
  names.delete("default");
  return [...names].filter((name) => /^[A-Za-z_$][\w$]*$/.test(name)).sort();
}

function vendorEntriesPlugin(repoRoot) {
  return {
    name: "orvia-vendor-entries",
    resolveId(id) {
      return id.startsWith(VIRTUAL_PREFIX) ? id : null;
    },
    load(id) {
      if (!id.startsWith(VIRTUAL_PREFIX)) return null;
      const specifier = id.slice(VIRTUAL_PREFIX.length);
      const names = exportedNames(repoRoot, specifier);
      return [
        `import M from ${JSON.stringify(specifier)};`,
        "export default M;",
        `export const { ${names.join(", ")} } = M;`,
      ].join("\n");
    },
  };
}

export async function buildVendor(repoRoot, outDir) {
  const input = Object.fromEntries(
    Object.entries(VENDOR_ENTRIES).map(([name, specifier]) => [name, VIRTUAL_PREFIX + specifier]),
  );
  await build({
    configFile: false,
    root: repoRoot,
    base: "./",
    mode: "production",
    logLevel: "warn",
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    plugins: [vendorEntriesPlugin(repoRoot)],
    build: {
      outDir,
      emptyOutDir: true,
      copyPublicDir: false,
      target: "es2022",
      rolldownOptions: {
        input,
        preserveEntrySignatures: "strict",
        output: { entryFileNames: "[name].js", chunkFileNames: "chunks/[name]-[hash].js" },
      },
    },
  });
}
