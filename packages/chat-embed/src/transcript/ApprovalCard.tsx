import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { actionSummary, parseArgumentValues } from "./actionSummary";
import { argumentPreview } from "./argumentPreview";
import { approvalNoticeText } from "./approvalReason";
import { connectorIconUrl } from "./connectorIcon";
import { ChevronIcon, ShieldIcon, WarningIcon } from "./icons";
import { argumentsJson } from "./toolResult";
import { argumentObject, argumentText, type ToolPart } from "./toolParts";
import type { ApprovalDecision } from "./useApprovalDecision";
import { isDarkTheme } from "../permissions";
import { useApprovals } from "../view/approvals";
import { useMessageResources } from "../view/messageResources";

export interface ApprovalCardProps {
  part: ToolPart;
  toolName: string;
  approvalReason: string | null;
  decision: ApprovalDecision;
}

const SAVING_TEXT = "Orvia is still saving this step. Try again in a moment.";

/** Buttons, links and disclosures keep their own Enter. */
const handlesEnterItself = (target: EventTarget) =>
  target instanceof HTMLElement && target.closest("button, a, summary") !== null;

export function ApprovalCard({ part, toolName, approvalReason, decision }: ApprovalCardProps) {
  const { allowToolAlways } = useApprovals();
  const { assetBase } = useMessageResources();
  const cardRef = useRef<HTMLDivElement>(null);
  const reasonRef = useRef<HTMLInputElement>(null);
  const [reasonShown, setReasonShown] = useState(false);
  const [reasonText, setReasonText] = useState("");
  const [menuOpen, setMenuOpen] = useState(false);
  const [iconFailed, setIconFailed] = useState(false);
  const headingId = useId();
  const { decide, sending } = decision;

  const args = useMemo(() => parseArgumentValues(argumentObject(part)), [part]);
  const preview = useMemo(() => argumentPreview(args), [args]);
  const summary = useMemo(() => actionSummary(toolName, args, preview?.key ?? null), [toolName, args, preview]);
  const iconUrl = connectorIconUrl(toolName, assetBase, isDarkTheme());

  useEffect(() => {
    cardRef.current?.focus({ preventScroll: true });
  }, []);
  useEffect(() => {
    if (reasonShown) reasonRef.current?.focus();
  }, [reasonShown]);

  const approve = () => void decide(true);
  const reject = () => void decide(false, reasonText);
  const onRejectClick = () => (reasonShown ? reject() : setReasonShown(true));
  const alwaysAllow = () => {
    setMenuOpen(false);
    allowToolAlways(toolName);
    approve();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (sending || event.nativeEvent.isComposing) return;
    if (event.key === "Escape") {
      event.preventDefault();
      if (menuOpen) setMenuOpen(false);
      else reject();
    } else if (event.key === "Enter" && !event.shiftKey && !handlesEnterItself(event.target)) {
      event.preventDefault();
      if (reasonShown) reject();
      else approve();
    }
  };

  return (
    <div
      ref={cardRef}
      className="ochat-approval-card"
      role="group"
      aria-labelledby={headingId}
      tabIndex={-1}
      onKeyDown={onKeyDown}
    >
      <div className="ochat-approval-head">
        <ShieldIcon className="ochat-brand" />
        <h3 id={headingId}>Approval needed</h3>
        {iconUrl !== null && !iconFailed ? (
          <img className="ochat-connector-icon" src={iconUrl} alt="" onError={() => setIconFailed(true)} />
        ) : null}
        <span className="ochat-tool-name">{toolName}</span>
      </div>
      <div className="ochat-approval-action">
        <span className="ochat-approval-action-text">{summary.action}</span>
        {summary.pairs.length > 0 ? (
          <dl className="ochat-approval-pairs">
            {summary.pairs.map(([key, value]) => (
              <div key={key}>
                <dt>{key}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
        ) : null}
      </div>
      {summary.detail !== "" ? <p className="ochat-approval-detail">{summary.detail}</p> : null}
      {approvalReason !== null ? (
        <p className="ochat-approval-note" role="note">
          <WarningIcon className="ochat-warn" />
          {approvalNoticeText(approvalReason)}
        </p>
      ) : null}
      {summary.caution !== "" ? (
        <p className="ochat-approval-note" role="note">
          <WarningIcon className="ochat-warn" />
          {summary.caution}
        </p>
      ) : null}
      {preview !== null ? (
        <div className="ochat-approval-preview">
          <div className="ochat-label">
            {preview.key}
            {preview.cutFrom !== null ? ` · ${preview.cutFrom} characters` : ""}
          </div>
          <div className="ochat-approval-preview-text">{preview.text}</div>
        </div>
      ) : null}
      <details className="ochat-approval-raw">
        <summary>Show raw arguments (JSON)</summary>
        <pre className="ochat-code">{argumentsJson(argumentText(part), part.input)}</pre>
      </details>
      {reasonShown ? (
        <input
          ref={reasonRef}
          className="ochat-approval-reason"
          type="text"
          aria-label="Reason for rejecting"
          placeholder="Add a reason (optional)…"
          value={reasonText}
          disabled={sending}
          onChange={(event) => setReasonText(event.target.value)}
        />
      ) : null}
      {decision.notReady ? (
        <p className="ochat-approval-status" role="status">
          {SAVING_TEXT}
        </p>
      ) : null}
      {decision.error !== null ? (
        <p className="ochat-approval-error" role="alert">
          {decision.error}
        </p>
      ) : null}
      <div className="ochat-approval-actions">
        <span className="ochat-approval-hint" aria-hidden="true">
          ⏎ Approve · Esc Reject
        </span>
        <button type="button" className="ochat-button" disabled={sending} onClick={onRejectClick}>
          {reasonShown ? "Reject" : "Reject…"}
        </button>
        <div
          className="ochat-split-button"
          onBlur={(event) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setMenuOpen(false);
          }}
        >
          <button type="button" className="ochat-button ochat-button-primary" disabled={sending} onClick={approve}>
            Approve &amp; Run
          </button>
          {approvalReason === null ? (
            <button
              type="button"
              className="ochat-button ochat-button-primary ochat-caret"
              aria-label="Approve options — always allow this tool"
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              disabled={sending}
              onClick={() => setMenuOpen(!menuOpen)}
            >
              <ChevronIcon />
            </button>
          ) : null}
          {menuOpen ? (
            <div className="ochat-menu" role="menu">
              <button type="button" role="menuitem" className="ochat-menu-item" onClick={alwaysAllow}>
                Approve and always allow {toolName} in every conversation
              </button>
            </div>
          ) : null}
        </div>
      </div>
      <p className="ochat-approval-footer">
        {approvalReason === null
          ? "Approvals apply once — use the caret to always allow this tool in every conversation."
          : "Always allow does not cover this request."}
      </p>
    </div>
  );
}
