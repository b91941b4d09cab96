import { createContext } from "react";
import { useViewContext } from "./useViewContext";

/**
 * What a message reaches outside the conversation: the gateway's attachments and media, and links.
 * Made once per mounted view and handed down through `MessageResourcesContext`; stable for its life.
 */
export interface MessageResources {
  /** The gateway base URL, without a trailing slash. */
  assetBase: string;
  /** GET `<assetBase><path>` with only the bearer token, redirects refused. */
  fetchAttachment(path: string, signal?: AbortSignal): Promise<Blob>;
  /** Opens an external URL with the system handler on the desktop build; null in a browser. */
  openExternal: ((url: string) => Promise<void>) | null;
}

export const MessageResourcesContext = createContext<MessageResources | null>(null);

export const useMessageResources = (): MessageResources => useViewContext(MessageResourcesContext);
