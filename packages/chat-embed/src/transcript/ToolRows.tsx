import { useState, type ReactNode } from "react";
import { CheckIcon, ChevronIcon, CrossIcon, Spinner, WarningIcon } from "./icons";
import { argumentsJson, failureText, indentedJson, resultSummary } from "./toolResult";
import { approvalOf, argumentText, type ToolPart } from "./toolParts";

interface RowProps {
  name: string;
  part: ToolPart;
}

function ExpandableRow(props: { className: string; head: ReactNode; body: ReactNode | null }) {
  const [open, setOpen] = useState(false);
  if (props.body === null) {
    return (
      <div className={`ochat-step ${props.className}`}>
        <div className="ochat-step-row">{props.head}</div>
      </div>
    );
  }
  return (
    <div className={`ochat-step ${props.className}`}>
      <button type="button" className="ochat-step-row" aria-expanded={open} onClick={() => setOpen(!open)}>
        {props.head}
        <ChevronIcon className="ochat-chevron" />
      </button>
      {open ? <div className="ochat-step-body">{props.body}</div> : null}
    </div>
  );
}

const settledArguments = (part: ToolPart) => argumentsJson(argumentText(part), part.input);

const isEmptyArguments = (json: string) => json.trim() === "" || json.trim() === "{}";

/** The call's result as shown: the output, or the error text of a failed call. */
function resultOf(part: ToolPart): unknown {
  if (part.state === "output-error") return part.errorText;
  return part.state === "output-available" ? part.output : undefined;
}

export function RunningToolRow({ name, part }: RowProps) {
  const characters = argumentText(part).length;
  return (
    <div className="ochat-step ochat-tool ochat-tool-running" role="status">
      <div className="ochat-step-row">
        <Spinner />
        <span className="ochat-tool-name">{name}</span>
        <span className="ochat-step-meta">
          {characters > 0 ? `Running… ${characters.toLocaleString()} characters` : "Running…"}
        </span>
      </div>
    </div>
  );
}

export function CompleteToolRow({ name, part, durationMs }: RowProps & { durationMs: number | undefined }) {
  const result = resultOf(part);
  const args = settledArguments(part);
  return (
    <ExpandableRow
      className="ochat-tool ochat-tool-complete"
      head={
        <>
          <CheckIcon className="ochat-ok" />
          <span className="ochat-tool-name">{name}</span>
          {result !== undefined ? <span className="ochat-step-meta ochat-truncate">{resultSummary(result)}</span> : null}
          {durationMs !== undefined ? <span className="ochat-step-time">{(durationMs / 1000).toFixed(1)}s</span> : null}
        </>
      }
      body={
        <>
          <pre className="ochat-code">{args}</pre>
          {typeof result === "string" ? (
            <pre className="ochat-code ochat-result">{result}</pre>
          ) : result !== undefined ? (
            <details className="ochat-result">
              <summary>View result</summary>
              <pre className="ochat-code">{indentedJson(result)}</pre>
            </details>
          ) : null}
        </>
      }
    />
  );
}

export function UnsuccessfulToolRow({ name, part, rejected }: RowProps & { rejected: boolean }) {
  let body: ReactNode | null = null;
  if (rejected) {
    const reason = approvalOf(part)?.reason;
    if (reason) {
      body = (
        <>
          <div className="ochat-label">Your reason</div>
          <div className="ochat-reason-text">{reason}</div>
        </>
      );
    }
  } else {
    const error = failureText(resultOf(part));
    const args = settledArguments(part);
    if (error !== null || !isEmptyArguments(args)) {
      body = (
        <>
          {error !== null ? <pre className="ochat-code ochat-error-text">{error}</pre> : null}
          {!isEmptyArguments(args) ? <pre className="ochat-code">{args}</pre> : null}
        </>
      );
    }
  }
  return (
    <ExpandableRow
      className={rejected ? "ochat-tool ochat-tool-rejected" : "ochat-tool ochat-tool-failed"}
      head={
        <>
          {rejected ? <CrossIcon className="ochat-muted" /> : <WarningIcon className="ochat-warn" />}
          <span className={rejected ? "ochat-tool-name ochat-struck" : "ochat-tool-name"}>{name}</span>
          <span className="ochat-step-meta">{rejected ? "Rejected by you · not run" : "Tool call failed"}</span>
        </>
      }
      body={body}
    />
  );
}

/** Why a call did not run when nobody decided it. */
export function notRunText(part: ToolPart): string {
  switch (approvalOf(part)?.resolution) {
    case "expired":
      return "Not run · a newer message was sent";
    case "cancelled":
      return "Not run · stopped";
    default:
      return "Not run";
  }
}

/** A call that will not run: its approval closed undecided, or its run ended without it. No actions. */
export function NotRunToolRow({ name, part }: RowProps) {
  return (
    <div className="ochat-step ochat-tool ochat-tool-not-run">
      <div className="ochat-step-row">
        <CrossIcon className="ochat-muted" />
        <span className="ochat-tool-name">{name}</span>
        <span className="ochat-step-meta">{notRunText(part)}</span>
      </div>
    </div>
  );
}
