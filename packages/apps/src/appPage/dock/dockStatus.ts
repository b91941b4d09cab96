export type DockStatus = "error" | "draft" | "preview" | "neutral";

export interface DockState {
  alertCount: number;
  hasDraft: boolean;
  /** The preview's label while one is shown. */
  previewLabel: string | null;
  appName: string;
}

export function dockStatus(state: DockState): DockStatus {
  if (state.alertCount > 0) return "error";
  if (state.hasDraft) return "draft";
  return state.previewLabel !== null ? "preview" : "neutral";
}

export function tabLabel(state: DockState): string {
  switch (dockStatus(state)) {
    case "error":
      return "Something needs attention";
    case "draft":
      return "Changes nobody else can see";
    case "preview":
      return state.previewLabel ?? state.appName;
    case "neutral":
      return state.appName;
  }
}
