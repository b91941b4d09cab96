import { Button } from "@k4471/bw-design-library/react/button";
import type { FlowSummary } from "../client/flowTypes";

export interface FlowListProps {
  flows: FlowSummary[] | null;
  failed: boolean;
  opening: string | null;
  openFailed: boolean;
  onCreate: () => void;
  onOpen: (id: string) => void;
}

export function FlowList({ flows, failed, opening, openFailed, onCreate, onOpen }: FlowListProps) {
  return (
    <section className="oaut-list">
      <header className="oaut-list__header">
        <h1>Automations</h1>
        <Button onClick={onCreate}>Create automation</Button>
      </header>
      <nav className="oaut-existing" aria-label="Existing agent automations">
        <h2>Existing agent automations</h2>
        <p>Existing agent schedules and watches stay in Agents.</p>
        <a href="/agents">Agent schedules</a> <a href="/agents/watches">Watches</a>
      </nav>
      {openFailed && <p role="alert">This automation could not be loaded. Please try again.</p>}
      {failed ? (
        <p role="alert">Your automations could not be loaded. Please try again later.</p>
      ) : flows === null ? (
        <p>Loading automations…</p>
      ) : flows.length === 0 ? (
        <p>No automations yet.</p>
      ) : (
        <ul className="oaut-list__items">
          {flows.map((flow) => (
            <li key={flow.id} className="oaut-list__item">
              <span className="oaut-list__name">{flow.name}</span>
              <span>{flow.latestPublishedRevisionId ? "Published" : "Draft"}</span>
              <span>{flow.enabled ? "Enabled" : "Disabled"}</span>
              <Button variant="secondary" disabled={opening !== null} onClick={() => onOpen(flow.id)}>
                {opening === flow.id ? "Opening automation…" : "Open"}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
