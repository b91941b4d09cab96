import { useEffect, useState, type ComponentType } from "react";
import { readInputSchema } from "../model/inputSchema";
import type { AgentRun } from "../model/runs";
import type { MarkdownProps } from "./deps";

const RESULT_LINES: Readonly<Record<string, string>> = {
  succeeded: "Run finished.",
  failed: "Run failed.",
  abandoned: "Run stalled.",
  expired: "Run expired.",
  needs_attention: "Run is waiting for approval. Answer it from the run log or your inbox.",
};

export function runResultLine(run: Pick<AgentRun, "status" | "endedReason">): string {
  if (run.endedReason === "cancelled") return "Run cancelled.";
  return Object.hasOwn(RESULT_LINES, run.status) ? (RESULT_LINES[run.status] as string) : `Run ended: ${run.status}.`;
}

/** One output value as text. */
export function outputText(value: unknown): string {
  if (value === undefined || value === null) return "Not given";
  if (typeof value === "boolean") return value ? "Yes" : "No";
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  return JSON.stringify(value);
}

interface RunResultViewProps {
  run: AgentRun;
  outputSchema: unknown;
  loadMarkdown: () => Promise<ComponentType<MarkdownProps>>;
  mediaOrigins: readonly string[];
}

function MarkdownText({ text, loadMarkdown, mediaOrigins }: { text: string } & Omit<RunResultViewProps, "run" | "outputSchema">) {
  const [Renderer, setRenderer] = useState<ComponentType<MarkdownProps> | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    loadMarkdown().then(
      (component) => live && setRenderer(() => component),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [loadMarkdown]);
  if (Renderer) return <Renderer text={text} mediaOrigins={mediaOrigins} openExternal={null} className="agt-result-text" />;
  return failed ? <p className="agt-result-text">{text}</p> : null;
}

/** A succeeded run with an output schema lists its outputs; any other run shows its text. */
export function RunResultView({ run, outputSchema, loadMarkdown, mediaOrigins }: RunResultViewProps) {
  const schema = run.status === "succeeded" ? readInputSchema(outputSchema) : null;
  if (schema) {
    const output = run.result?.output ?? null;
    return (
      <table className="agt-output">
        <tbody>
          {[...schema.properties.keys()].map((name) => (
            <tr key={name}>
              <th scope="row">{name}</th>
              <td>{outputText(output !== null && Object.hasOwn(output, name) ? output[name] : undefined)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    );
  }
  const text = run.result?.text ?? "";
  return text === "" ? null : <MarkdownText text={text} loadMarkdown={loadMarkdown} mediaOrigins={mediaOrigins} />;
}
