import type { FileEntry } from "../../client/appsClient";
import { checkedPath } from "../../upload/unpackZip";

function base64Bytes(content: string): Uint8Array {
  const binary = atob(content);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** A deflate-compressed archive of a version's files, each path checked as an upload's would be. */
export async function versionZip(files: readonly FileEntry[]): Promise<Uint8Array> {
  const { zipSync, strToU8 } = await import("fflate");
  const entries: Record<string, Uint8Array> = {};
  for (const file of files) {
    entries[checkedPath(file.path)] = file.encoding === "utf8" ? strToU8(file.content) : base64Bytes(file.content);
  }
  return zipSync(entries, { level: 6 });
}

export const zipName = (appName: string, version: number) => appName + "-v" + version + ".zip";

/** Offers the bytes as a download and lets go of the object URL straight after. */
export function offerZip(bytes: Uint8Array, name: string): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "application/zip" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
