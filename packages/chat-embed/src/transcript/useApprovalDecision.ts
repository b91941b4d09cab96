import { GatewayRequestError } from "@orvia-studio/sdk";
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { ApprovalNotReadyError, ApprovalRetryStoppedError, type ApprovalDecisionOptions } from "../client";
import { useApprovals } from "../view/approvals";
import { useThreadRuntime } from "../view/threadRuntime";
import { approvalOf, type ToolPart } from "./toolParts";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export interface ApprovalDecision {
  decide(approved: boolean, reasonText?: string): Promise<void>;
  sending: boolean;
  error: string | null;
  /** The gateway is still saving the step that asked. */
  notReady: boolean;
}

/**
 * Posts the user's decision on a waiting call and records it locally once the gateway took it.
 * The view's decision guards keep a call from being decided twice at once or auto-approved twice.
 */
export function useApprovalDecision(part: ToolPart, toolName: string, approvalReason: string | null): ApprovalDecision {
  const approvals = useApprovals();
  const runtime = useThreadRuntime();
  const guards = approvals.decisionGuards;
  const callId = part.toolCallId;
  const approval = approvalOf(part);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const entry = useSyncExternalStore(guards.inFlight.subscribe, () => guards.inFlight.get(callId));

  const approvalId = approval?.id;
  const interactionId = approval?.interactionId;
  const decide = useCallback(
    async (approved: boolean, reasonText = "") => {
      // Without an approval id the decision is bound to the call itself.
      const bindingId = approvalId ?? callId;
      const current = guards.inFlight.get(callId);
      if (current?.inFlight && current.approvalId === bindingId) return;
      guards.decided.add(callId);
      const token = {};
      const started = { inFlight: true, approved, notReady: false, token, approvalId: bindingId };
      guards.inFlight.set(callId, started);
      const isCurrent = () => guards.inFlight.get(callId)?.token === token;
      setError(null);
      setSending(true);
      const reason = reasonText.trim() || undefined;
      const options: ApprovalDecisionOptions = {
        onNotReady: () => {
          if (isCurrent()) guards.inFlight.set(callId, { ...started, notReady: true });
        },
      };
      if (approvalId === undefined) {
        if (typeof interactionId === "string" && UUID.test(interactionId)) options.interactionId = interactionId;
        else options.retryDelaysMs = [];
      }
      const acknowledged = approved && approvalReason !== null ? approvalReason : undefined;
      try {
        await approvals.resolveApproval(bindingId, approved, reason, acknowledged, options);
      } catch (failure) {
        guards.decided.delete(callId);
        const notReady = failure instanceof ApprovalNotReadyError;
        if (isCurrent()) {
          if (notReady) guards.inFlight.set(callId, { ...started, inFlight: false, notReady: true });
          else guards.inFlight.delete(callId);
        }
        // A newer message or a stop closed this approval: the stored thread shows it as not run.
        if (failure instanceof GatewayRequestError && failure.code === "approval_expired") runtime.reloadThread();
        if (failure instanceof ApprovalRetryStoppedError || !mounted.current) return;
        setSending(false);
        if (!notReady) setError(failure instanceof Error && failure.message ? failure.message : "Approval failed");
        return;
      }
      if (isCurrent()) guards.inFlight.delete(callId);
      approvals.recordApproval(bindingId, approved, reason);
      if (mounted.current) setSending(false);
    },
    [approvalId, approvalReason, approvals, callId, guards, interactionId, runtime],
  );

  // An always-allowed tool is approved once, on sight, unless the gateway said why it asks anyway.
  useEffect(() => {
    if (approvalReason !== null || guards.decided.has(callId) || guards.autoAttempted.has(callId)) return;
    if (!approvals.isToolAlwaysAllowed(toolName)) return;
    guards.autoAttempted.add(callId);
    void decide(true);
  }, [approvalReason, approvals, callId, decide, guards, toolName]);

  return { decide, sending: sending || entry?.inFlight === true, error, notReady: entry?.notReady === true };
}
