import { GatewayAuthError } from "@orvia-studio/sdk";
import { useState } from "react";
import { DocumentGoneError } from "../client";
import { useMessageResources } from "../view/messageResources";
import { useWidgetActions } from "../view/widgetActions";
import { useMounted } from "./useMounted";

export const DOCUMENT_GONE_TEXT = "This document is no longer available — documents are kept for about 30 days.";

function downloadFailureText(error: unknown): string {
  if (error instanceof DocumentGoneError) return DOCUMENT_GONE_TEXT;
  if (error instanceof GatewayAuthError) return "Your session expired. Sign in again, then download.";
  return "Could not prepare the download. Try again.";
}

/**
 * Downloads a document through a freshly minted link (the one in the result may have expired) that
 * never replaces the chat: the system browser on the desktop, a new context without opener otherwise.
 */
export function useDocumentDownload(documentId: string) {
  const actions = useWidgetActions();
  const { openExternal } = useMessageResources();
  const mounted = useMounted();
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const download = async () => {
    if (busy) return;
    setBusy(true);
    setNote(null);
    try {
      const url = await actions.mintDocumentLink(documentId);
      if (openExternal) await openExternal(url);
      else window.open(url, "_blank", "noopener,noreferrer");
    } catch (error) {
      if (mounted.current) setNote(downloadFailureText(error));
    } finally {
      if (mounted.current) setBusy(false);
    }
  };
  return { busy, note, download };
}
