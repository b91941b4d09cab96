import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isUnauthorized } from "../client/agentsTransport";
import type { WorkspaceAgent } from "../client/optionalClients";
import type { Agent } from "../model/agentRecord";
import type { NeedsAttentionRun, RunSummary } from "../model/runs";
import { createLatestRequest } from "../requests/latestRequest";
import type { AgentsDeps } from "./deps";

export interface InboxCount {
  count: number;
  more: boolean;
}

export interface EntryState {
  /** null until the first list arrives. */
  agents: Agent[] | null;
  autonomyRelaxed: boolean;
  loadError: string | null;
  summaries: Map<string, RunSummary>;
  needsAttention: NeedsAttentionRun[];
  /** null while the inbox has not answered or is not offered here. */
  inbox: InboxCount | null;
  watchesAvailable: boolean;
  /** null while unknown or not offered. */
  workspace: { agents: WorkspaceAgent[]; supported: boolean } | null;
}

const INITIAL: EntryState = {
  agents: null,
  autonomyRelaxed: false,
  loadError: null,
  summaries: new Map(),
  needsAttention: [],
  inbox: null,
  watchesAvailable: false,
  workspace: null,
};

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message !== "" ? error.message : fallback;

/** The gallery's data: the agent list, then run summaries, needs attention and the optional features. */
export function useAgentsEntry(deps: AgentsDeps, onSignedOut: () => void) {
  const [state, setState] = useState<EntryState>(INITIAL);
  const summaryRequests = useMemo(createLatestRequest, []);
  const listRequests = useMemo(createLatestRequest, []);
  const signedOut = useRef(onSignedOut);
  signedOut.current = onSignedOut;

  const patch = useCallback((change: Partial<EntryState>) => setState((previous) => ({ ...previous, ...change })), []);
  // Optional parts fail quietly: a missing count must not take the gallery down with it.
  const quietly = useCallback((error: unknown) => {
    if (isUnauthorized(error)) signedOut.current();
  }, []);

  const reloadSummaries = useCallback(() => {
    const operation = summaryRequests.begin();
    Promise.all([deps.agents.runSummaries(), deps.agents.needsAttention()]).then(
      ([summaries, needsAttention]) =>
        operation.settle(null, () =>
          patch({ summaries: new Map(summaries.map((summary) => [summary.agentId, summary])), needsAttention }),
        ),
      quietly,
    );
    deps.inbox?.list({ section: "needs_you", status: "open", limit: 100 }).then(
      (page) => operation.settle(page, (answer) => patch({ inbox: answer && { count: answer.items.length, more: answer.nextOffset !== null } })),
      quietly,
    );
  }, [deps, patch, quietly, summaryRequests]);

  const reload = useCallback(() => {
    const operation = listRequests.begin();
    deps.agents.listAgentsWithFlags().then(
      ({ agents, autonomyRelaxed }) => operation.settle(null, () => patch({ agents, autonomyRelaxed, loadError: null })),
      (error: unknown) => {
        if (isUnauthorized(error)) signedOut.current();
        operation.settle(null, () => patch({ agents: [], loadError: messageOf(error, "Could not load agents") }));
      },
    );
    reloadSummaries();
  }, [deps, listRequests, patch, reloadSummaries]);

  useEffect(() => {
    reload();
    deps.watches?.list().then((answer) => patch({ watchesAvailable: answer !== null }), quietly);
    deps.workspace?.listWorkspace().then((workspace) => patch({ workspace }), quietly);
    return () => {
      listRequests.close();
      summaryRequests.close();
    };
  }, [deps, listRequests, patch, quietly, reload, summaryRequests]);

  return { state, reload, reloadSummaries };
}
