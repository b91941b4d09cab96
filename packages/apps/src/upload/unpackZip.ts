import type { FileEntry } from "../client/appsClient";
import { fileEntry, MAX_ZIP_BYTES, MAX_ZIP_FILES, megabytes, UploadError } from "./fileEntries";

// Deflate expands at most ~1032:1, so a slice this size inflates to at most ~4 MiB before the
// running total is checked again.
const INFLATE_SLICE = 4096;

const isSkipped = (name: string) => name.endsWith("/") || (name.split("/").pop() ?? "").startsWith(".");

/** A relative path that stays inside the app, with backslashes read as "/"; anything else is refused. */
export function checkedPath(name: string): string {
  const path = name.replace(/\\/g, "/");
  if (path.startsWith("/") || path.includes("../") || /^[A-Za-z]:/.test(path)) {
    throw new UploadError("Unsafe file path: " + path);
  }
  return path;
}

const tooMany = (count: number) =>
  new UploadError("This zip has " + count + " files — the limit is " + MAX_ZIP_FILES + " files per app.");
const tooBig = (bytes: number) =>
  new UploadError("This zip is " + megabytes(bytes) + " decompressed — the limit is " + megabytes(MAX_ZIP_BYTES) + " per app.");

function joined(parts: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

/**
 * The archive's files as entries. The central directory is read first and the archive refused on
 * its declared count and sizes before anything is inflated; the entries are then inflated in small
 * slices against the real running total, so an archive that lies about its sizes stops at the limit.
 */
export async function unpackZip(bytes: Uint8Array): Promise<FileEntry[]> {
  const { unzipSync, Unzip, UnzipInflate } = await import("fflate");
  const paths = new Map<string, string>();
  let declared = 0;
  unzipSync(bytes, {
    filter(file) {
      if (isSkipped(file.name)) return false;
      paths.set(file.name, checkedPath(file.name));
      if (paths.size > MAX_ZIP_FILES) throw tooMany(paths.size);
      declared += file.originalSize;
      if (declared > MAX_ZIP_BYTES) throw tooBig(declared);
      return false;
    },
  });

  const contents = new Map<string, Uint8Array[]>();
  let total = 0;
  let failure: unknown = null;
  const unzip = new Unzip((file) => {
    if (!paths.has(file.name) || failure !== null) return;
    const parts: Uint8Array[] = [];
    contents.set(file.name, parts);
    file.ondata = (error, data) => {
      if (failure !== null) return;
      if (error) {
        failure = error;
        return;
      }
      total += data.length;
      if (total > MAX_ZIP_BYTES) {
        failure = tooBig(total);
        file.terminate();
        return;
      }
      parts.push(data);
    };
    file.start();
  });
  unzip.register(UnzipInflate);
  for (let at = 0; at < bytes.length && failure === null; at += INFLATE_SLICE) {
    unzip.push(bytes.subarray(at, at + INFLATE_SLICE), at + INFLATE_SLICE >= bytes.length);
  }
  if (failure !== null) throw failure;
  return [...paths].map(([name, path]) => fileEntry(path, joined(contents.get(name) ?? [])));
}
