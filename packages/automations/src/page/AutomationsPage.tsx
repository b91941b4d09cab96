import { useCallback, useEffect, useRef, useState } from "react";
import type { AutomationsClient } from "../client/automationsClient";
import type { FlowCapabilities } from "../client/capabilities";
import { AutomationsUnauthorizedError } from "../client/errors";
import type { Flow, FlowSummary } from "../client/flowTypes";
import type { RunsClient } from "../client/runsClient";
import { CreateFlowDialog } from "./CreateFlowDialog";
import { FlowEditor } from "./FlowEditor";
import { FlowList } from "./FlowList";

export interface AutomationsPageProps {
  client: AutomationsClient;
  runs: RunsClient;
  loadCapabilities: () => Promise<FlowCapabilities>;
  bounce: () => void;
}

type Gate = "checking" | "closed" | "signed-out" | FlowCapabilities;

/** List and editor are states of one page: the address never changes. */
export function AutomationsPage({ client, runs, loadCapabilities, bounce }: AutomationsPageProps) {
  const [gate, setGate] = useState<Gate>("checking");
  const [flows, setFlows] = useState<FlowSummary[] | null>(null);
  const [listFailed, setListFailed] = useState(false);
  const [creating, setCreating] = useState(false);
  const [opening, setOpening] = useState<string | null>(null);
  const [openFailed, setOpenFailed] = useState(false);
  const [open, setOpen] = useState<Flow | null>(null);
  // Opening another flow or going back makes earlier answers stale.
  const request = useRef(0);

  const unauthorized = useCallback(() => {
    setGate("signed-out");
    bounce();
  }, [bounce]);

  const loadList = useCallback(() => {
    const mine = ++request.current;
    setFlows(null);
    setListFailed(false);
    client.listFlows().then(
      (list) => request.current === mine && setFlows(list),
      (error: unknown) => {
        if (error instanceof AutomationsUnauthorizedError) return unauthorized();
        if (request.current === mine) setListFailed(true);
      },
    );
  }, [client, unauthorized]);

  useEffect(() => {
    loadCapabilities().then(
      (capabilities) => {
        setGate(capabilities.authoring ? capabilities : "closed");
        if (capabilities.authoring) loadList();
      },
      (error: unknown) => (error instanceof AutomationsUnauthorizedError ? unauthorized() : setGate("closed")),
    );
  }, [loadCapabilities, loadList, unauthorized]);

  function openFlow(id: string) {
    const mine = ++request.current;
    setOpening(id);
    setOpenFailed(false);
    client.getFlow(id).then(
      (flow) => {
        if (request.current !== mine) return;
        setOpening(null);
        setOpen(flow);
      },
      (error: unknown) => {
        if (error instanceof AutomationsUnauthorizedError) return unauthorized();
        if (request.current !== mine) return;
        setOpening(null);
        setOpenFailed(true);
      },
    );
  }

  if (gate === "checking") return <p>Loading automations…</p>;
  if (gate === "signed-out") return <p>Sign in to manage your automations.</p>;
  if (gate === "closed") return <p>Automations are not available right now.</p>;
  if (open) {
    return (
      <FlowEditor
        key={open.id}
        client={client}
        flow={open}
        schedulesOn={gate.schedules}
        runs={gate.manualRuns ? runs : null}
        onUnauthorized={unauthorized}
        onBack={() => {
          setOpen(null);
          loadList();
        }}
      />
    );
  }
  return (
    <>
      <FlowList flows={flows} failed={listFailed} opening={opening} openFailed={openFailed} onCreate={() => setCreating(true)} onOpen={openFlow} />
      {creating && (
        <CreateFlowDialog
          client={client}
          onCancel={() => setCreating(false)}
          onUnauthorized={unauthorized}
          onCreated={(flow) => {
            setCreating(false);
            setOpen(flow);
            openFlow(flow.id);
          }}
        />
      )}
    </>
  );
}
