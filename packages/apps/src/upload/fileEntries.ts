import type { FileEntry } from "../client/appsClient";

export const MAX_ZIP_FILES = 50;
export const MAX_ZIP_BYTES = 5 * 1024 * 1024;

/** A refusal whose message is shown to the user as it is. */
export class UploadError extends Error {}

const TEXT_EXTENSIONS = new Set(["html", "css", "js", "svg", "json"]);

export function fileEncoding(path: string): FileEntry["encoding"] {
  const dot = path.lastIndexOf(".");
  return dot !== -1 && TEXT_EXTENSIONS.has(path.slice(dot + 1).toLowerCase()) ? "utf8" : "base64";
}

// String.fromCharCode takes its bytes as arguments; bounded chunks keep it under engines' limits.
const BASE64_CHUNK = 32768;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += BASE64_CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(at, at + BASE64_CHUNK));
  }
  return btoa(binary);
}

export function fileEntry(path: string, bytes: Uint8Array): FileEntry {
  const encoding = fileEncoding(path);
  const content = encoding === "utf8" ? new TextDecoder().decode(bytes) : bytesToBase64(bytes);
  return { path, content, encoding };
}

export const megabytes = (bytes: number) => (bytes / 1024 / 1024).toFixed(1) + " MB";

/** Files chosen one by one keep their names; text files are read as text, the rest as Base64. */
export async function readChosenFiles(files: readonly File[]): Promise<FileEntry[]> {
  return Promise.all(
    files.map(async (file) =>
      fileEncoding(file.name) === "utf8"
        ? { path: file.name, content: await file.text(), encoding: "utf8" as const }
        : { path: file.name, content: bytesToBase64(new Uint8Array(await file.arrayBuffer())), encoding: "base64" as const },
    ),
  );
}
