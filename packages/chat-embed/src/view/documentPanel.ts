import { createContext } from "react";
import type { DocumentResult } from "../widgets/documentResult";
import { useViewContext } from "./useViewContext";

export type PreviewSource = { kind: "markdown"; text: string } | { kind: "table" } | { kind: "pdf" };

export interface OpenDocument {
  document: DocumentResult;
  source: PreviewSource;
  /** The card's toggle, which takes focus back when the panel closes. */
  toggle: HTMLElement | null;
}

/** The one document open beside a thread view's transcript, shared by all its cards. */
export interface DocumentPanel {
  current: OpenDocument | null;
  open(document: OpenDocument): void;
  close(): void;
}

export const DocumentPanelContext = createContext<DocumentPanel | null>(null);

export const useDocumentPanel = (): DocumentPanel => useViewContext(DocumentPanelContext);
