import { GatewayAuthError } from "@orvia-studio/sdk";
import { useEffect, useState } from "react";
import { DocumentGoneError } from "../client";
import { useMessageResources } from "../view/messageResources";
import { useWidgetActions } from "../view/widgetActions";
import type { DocumentResult } from "./documentResult";
import { DOCUMENT_GONE_TEXT, useDocumentDownload } from "./useDocumentDownload";
import { useMounted } from "./useMounted";
import { useViewLinkRefresh, type RefreshResult } from "./viewLinkRefresh";
import { ErrorNote } from "./ErrorNote";

type Unavailable = "not-viewable" | "no-viewer" | "failed" | "gone" | "expired";

type LinkState =
  | { kind: "working" }
  | { kind: "ready"; url: string; expiresAt: number | null; frameUrl: string }
  | { kind: "unavailable"; reason: Unavailable };

const UNAVAILABLE: Record<Unavailable, { text: string; download: boolean }> = {
  "not-viewable": { text: "This file can't be previewed here.", download: true },
  "no-viewer": { text: "This browser can't show PDFs inline.", download: true },
  failed: { text: "Could not load the preview.", download: true },
  gone: { text: DOCUMENT_GONE_TEXT, download: false },
  expired: { text: "Your session expired. Sign in again, then preview.", download: false },
};

const failureReason = (error: unknown): Unavailable =>
  error instanceof DocumentGoneError ? "gone" : error instanceof GatewayAuthError ? "expired" : "failed";

/** A PDF in the page's own viewer, framed only from a view link the gateway minted, without referrer. */
export function PdfPreview({ document }: { document: DocumentResult }) {
  const actions = useWidgetActions();
  const { openExternal } = useMessageResources();
  const mounted = useMounted();
  const [link, setLink] = useState<LinkState>({ kind: "working" });
  const [openFailed, setOpenFailed] = useState(false);
  const { busy, note, download } = useDocumentDownload(document.documentId);

  useEffect(() => {
    let current = true;
    setLink({ kind: "working" });
    actions.mintDocumentViewLink(document.documentId).then(
      (minted) => {
        if (!current) return;
        if (minted.disposition !== "inline") setLink({ kind: "unavailable", reason: "not-viewable" });
        else if (navigator.pdfViewerEnabled === false) setLink({ kind: "unavailable", reason: "no-viewer" });
        else setLink({ kind: "ready", url: minted.url, expiresAt: minted.expiresAt, frameUrl: minted.url });
      },
      (error: unknown) => {
        if (current) setLink({ kind: "unavailable", reason: failureReason(error) });
      },
    );
    return () => {
      current = false;
    };
  }, [actions, document.documentId]);

  useViewLinkRefresh(link.kind === "ready" ? link.expiresAt : null, async (): Promise<RefreshResult> => {
    try {
      const minted = await actions.mintDocumentViewLink(document.documentId);
      if (minted.disposition === "inline" && mounted.current) {
        setLink((state) => (state.kind === "ready" ? { ...state, url: minted.url, expiresAt: minted.expiresAt } : state));
      }
      return "done";
    } catch (error) {
      return failureReason(error) === "failed" ? "retry" : "done";
    }
  });

  if (link.kind === "working") return <p className="ochat-widget-note">Preparing the preview…</p>;
  if (link.kind === "unavailable") {
    const { text, download: offered } = UNAVAILABLE[link.reason];
    return (
      <div className="ochat-document-panel-body">
        <p>{text}</p>
        {offered ? (
          <button type="button" disabled={busy} onClick={() => void download()}>
            Download
          </button>
        ) : null}
        <ErrorNote text={note} />
      </div>
    );
  }
  return (
    <div className="ochat-document-panel-body ochat-document-pdf">
      <a
        href={link.url}
        target="_blank"
        rel="noopener noreferrer"
        onClick={(event) => {
          if (!openExternal || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
          event.preventDefault();
          openExternal(link.url).catch(() => setOpenFailed(true));
        }}
      >
        Open in new tab ↗
      </a>
      {openFailed ? (
        <p className="ochat-widget-error" role="alert">
          {`Couldn’t open the browser. Copy this link: ${link.url}`}
        </p>
      ) : null}
      <iframe title={`Preview of ${document.filename}`} src={link.frameUrl} referrerPolicy="no-referrer" />
    </div>
  );
}
