import { pageFetch, sendGatewayRequest, type FetchLike } from "@orvia-studio/sdk";
import { isObject, member } from "../client/records";
import type { UploadedAttachment } from "./attachmentOutbox";

export interface AttachmentUploadConnection {
  /** The gateway base URL. */
  baseUrl: string;
  getToken(): string | null;
  fetchImpl?: FetchLike;
}

export const SESSION_EXPIRED_ATTACH_TEXT = "Your session expired — sign in again to attach files";

const nonEmptyString = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;

async function errorText(response: Response): Promise<string | undefined> {
  try {
    const body: unknown = await response.json();
    return isObject(body) ? nonEmptyString(body["error"]) : undefined;
  } catch {
    return undefined;
  }
}

/**
 * Uploads one file to the gateway. Sends only the bearer token (no session id) and refuses redirects,
 * so the token never follows the request elsewhere. Failures throw an Error whose message is shown.
 */
export async function uploadAttachment(
  connection: AttachmentUploadConnection,
  file: File,
): Promise<UploadedAttachment> {
  const token = connection.getToken();
  if (!token) throw new Error(SESSION_EXPIRED_ATTACH_TEXT);
  const fallback = `Could not attach ${file.name}`;
  const gateway = {
    gatewayBaseUrl: connection.baseUrl,
    getToken: () => token,
    fetchImpl: connection.fetchImpl ?? pageFetch,
  };
  let response: Response;
  try {
    response = await sendGatewayRequest(gateway, {
      method: "POST",
      path: "/chat/attachments",
      body: file,
      sessionId: false,
      headers: {
        "Content-Type": file.type || "application/octet-stream",
        "X-Attachment-Filename": encodeURIComponent(file.name),
      },
      redirect: "error",
    });
  } catch {
    throw new Error(fallback);
  }
  if (!response.ok) throw new Error((await errorText(response)) ?? fallback);
  let attachment: unknown;
  try {
    attachment = member(await response.json(), "attachment");
  } catch {
    throw new Error(fallback);
  }
  const id = isObject(attachment) ? nonEmptyString(attachment["id"]) : undefined;
  if (!isObject(attachment) || id === undefined) throw new Error(fallback);
  return {
    id,
    mediaType: nonEmptyString(attachment["mediaType"]) ?? (file.type || "application/octet-stream"),
    filename: nonEmptyString(attachment["filename"]) ?? file.name,
  };
}
