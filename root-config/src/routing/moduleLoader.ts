export interface ModuleLoaderOptions {
  retries?: number;
  baseDelayMs?: number;
  timeoutMs?: number;
  onRetry?: (attempt: number, error: unknown) => void;
  importModule?: (specifier: string) => Promise<unknown>;
  resolveSpecifier?: (specifier: string) => string;
}

const dynamicImport = (specifier: string): Promise<unknown> => import(/* @vite-ignore */ specifier);
const resolveThroughImportMap = (specifier: string): string => import.meta.resolve(specifier);

// The query parameter goes before any fragment so the browser fetches a fresh copy of the failed module.
export function withRetryParameter(url: string, attempt: number): string {
  const hashAt = url.indexOf("#");
  const base = hashAt === -1 ? url : url.slice(0, hashAt);
  const fragment = hashAt === -1 ? "" : url.slice(hashAt);
  return `${base}${base.includes("?") ? "&" : "?"}__retry=${attempt}${fragment}`;
}

function withTimeout<T>(promise: Promise<T>, timeoutMs: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`import timed out after ${timeoutMs}ms`)), timeoutMs);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function loadModule(specifier: string, options: ModuleLoaderOptions = {}): Promise<unknown> {
  const {
    retries = 2,
    baseDelayMs = 300,
    timeoutMs = 10000,
    onRetry,
    importModule = dynamicImport,
    resolveSpecifier = resolveThroughImportMap,
  } = options;
  let lastError: unknown;
  for (let attempt = 0; attempt <= retries; attempt += 1) {
    let target = specifier;
    if (attempt > 0) {
      try {
        target = withRetryParameter(resolveSpecifier(specifier), attempt);
      } catch {
        target = specifier;
      }
    }
    try {
      return await withTimeout(importModule(target), timeoutMs);
    } catch (error) {
      lastError = error;
      if (attempt < retries) {
        onRetry?.(attempt + 1, error);
        await sleep(baseDelayMs * (attempt + 1));
      }
    }
  }
  throw lastError;
}
