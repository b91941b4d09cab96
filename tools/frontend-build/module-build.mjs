import { existsSync } from "node:fs";
import path from "node:path";
import { build, esmExternalRequirePlugin } from "vite";

const SOURCE_EXTENSIONS = [".tsx", ".ts", ".jsx", ".js"];

// Shared at run time through the import map, so no module carries its own copy.
export const SHARED_EXTERNALS = [
  /^react$/,
  /^react-dom$/,
  /^react-dom\/client$/,
  /^react\/jsx-runtime$/,
  /^@orvia-studio\/chat-embed$/,
  /^@k4471\/bw-design-library\//,
  /^@orvia-apps\//,
];

export function resolveSource(packageDir, stem) {
  for (const extension of SOURCE_EXTENSIONS) {
    const file = path.join(packageDir, stem + extension);
    if (existsSync(file)) return file;
  }
  return null;
}

// One ES-module build: entries keep their exported lifecycles, chunks are hashed, CSS keeps its entry name.
/** `format` "iife" builds one classic script per entry; the default is ES modules for the import map. */
export async function buildEntries({ packageDir, outDir, input, external = SHARED_EXTERNALS, define = {}, format = "es" }) {
  await build({
    configFile: false,
    root: packageDir,
    base: "./",
    mode: "production",
    logLevel: "warn",
    publicDir: false,
    // In ES modules the plugin keeps the externals, so that a bundled CommonJS dependency's require() of
    // one (React) becomes an import the import map serves: browsers have no require.
    plugins: format === "es" ? [esmExternalRequirePlugin({ external })] : [],
    define: { "process.env.NODE_ENV": JSON.stringify("production"), ...define },
    build: {
      outDir,
      emptyOutDir: false,
      copyPublicDir: false,
      target: "es2022",
      modulePreload: false,
      cssCodeSplit: true,
      rolldownOptions: {
        input,
        external: format === "es" ? [] : external,
        preserveEntrySignatures: "strict",
        output: {
          format,
          entryFileNames: "[name].js",
          chunkFileNames: "assets/[name]-[hash].js",
          assetFileNames: (asset) =>
            (asset.names ?? []).some((name) => name.endsWith(".css"))
              ? "[name][extname]"
              : "assets/[name]-[hash][extname]",
        },
      },
    },
  });
}
