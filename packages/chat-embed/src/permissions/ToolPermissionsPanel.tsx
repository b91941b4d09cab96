import { useId, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { ApprovalMode } from "../client";
import { PermissionsEditor } from "./PermissionsEditor";
import type { SettingChanged } from "./runSavePlan";
import { useModalFocus } from "./useModalFocus";
import { usePermissionSettings, type PermissionsClient } from "./usePermissionSettings";

export interface ToolPermissionsPanelProps {
  client: PermissionsClient;
  /** The conversation's approval mode, shown for reference and used for inherited effects. */
  approvalMode: ApprovalMode;
  /** Where the connector marks are served from. */
  gatewayBaseUrl: string;
  /** Called after each saved tool-level change; null when the tool no longer has a setting of its own. */
  onSettingChanged: SettingChanged;
  onClose(): void;
}

/** The modal where the user sets, once for every conversation, how each tool behaves. */
export function ToolPermissionsPanel(props: ToolPermissionsPanelProps) {
  const settings = usePermissionSettings(props.client, props.onSettingChanged);
  const [openedAt] = useState(() => Date.now());
  const dialog = useRef<HTMLDivElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const backdropPressed = useRef(false);
  const titleId = useId();
  useModalFocus(dialog, closeButton, props.onClose);

  const { load } = settings;
  let content: ReactNode;
  if (load.status === "loading") {
    content = (
      <p className="ochat-perm-status" role="status">
        Loading your tool settings…
      </p>
    );
  } else if (load.status === "failed") {
    content = (
      <div className="ochat-perm-status" role="alert">
        <p>The tool list could not load.</p>
        <p className="ochat-perm-muted">
          {settings.saveAttempted
            ? "Some of your changes may have been saved. Reopen this panel when the connection is back to see what is stored."
            : "Your saved settings are unchanged and still in force."}
        </p>
        <button type="button" className="ochat-perm-button" onClick={settings.reload}>
          Try again
        </button>
      </div>
    );
  } else {
    content = (
      <PermissionsEditor
        saved={load.saved}
        staged={settings.staged}
        onStage={settings.setStaged}
        mode={props.approvalMode}
        gatewayBaseUrl={props.gatewayBaseUrl}
        openedAt={openedAt}
        saving={settings.saving}
        saveFailed={settings.saveFailed}
        onSave={settings.save}
      />
    );
  }

  return createPortal(
    <div
      className="ochat-perm-backdrop"
      onMouseDown={(event) => {
        backdropPressed.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (backdropPressed.current && event.target === event.currentTarget) props.onClose();
      }}
    >
      <div ref={dialog} className="ochat-perm-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="ochat-perm-head">
          <h2 id={titleId}>Tool permissions</h2>
          <button
            ref={closeButton}
            type="button"
            className="ochat-perm-icon-button"
            aria-label="Close tool permissions"
            onClick={props.onClose}
          >
            ×
          </button>
        </header>
        <p className="ochat-perm-intro">
          These apply to every conversation. Anything you leave unset follows the approval setting of the conversation
          it runs in.
        </p>
        {content}
      </div>
    </div>,
    document.body,
  );
}
