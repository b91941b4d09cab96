import { ConnectorMark } from "@orvia-studio/connector-marks";
import { agentDisplayName, hasUnpublishedChanges, type Agent } from "../model/agentRecord";
import { rowFact, type RunSummary } from "../model/runs";
import { effectiveToolScope } from "../model/toolScope";
import { shortTriggerLabel } from "../model/triggerLabel";
import { agentHomeHref } from "../routes/agentsRoute";
import { AgentIcon } from "./AgentIcon";
import { AgentsLink } from "./AgentsLink";
import type { Navigate } from "./navigation";
import { scopeSummary } from "./toolScopeSummary";

interface AgentRowProps {
  agent: Agent;
  summary: RunSummary | undefined;
  now: number;
  gatewayBaseUrl: string;
  imageUrl: (imageId: string) => string;
  navigate: Navigate;
}

export function AgentRow({ agent, summary, now, gatewayBaseUrl, imageUrl, navigate }: AgentRowProps) {
  const name = agentDisplayName(agent);
  const draft = hasUnpublishedChanges(agent);
  const trigger = shortTriggerLabel(agent.triggerKind, agent.scheduleCron);
  const fact = rowFact(agent.status, summary, now);
  const scope = scopeSummary(effectiveToolScope(agent));
  const label = [name, trigger, fact.text].join(", ") + (draft ? ", has unpublished changes" : "") + scope.spoken;
  return (
    <li className="agt-row">
      <AgentsLink href={agentHomeHref(agent.id)} navigate={navigate} className="agt-row-link">
        <span className="agt-row-main" aria-label={label}>
          <AgentIcon agent={agent} imageUrl={imageUrl} />
          <span className="agt-row-text">
            <span className="agt-row-name">
              {name}
              {draft && <span className="agt-badge">Draft</span>}
            </span>
            {agent.description && <span className="agt-row-description">{agent.description}</span>}
          </span>
          <span className="agt-row-trigger">{trigger}</span>
          <span className="agt-row-scope">
            {scope.text ??
              scope.providers.map((provider) => (
                <ConnectorMark
                  key={provider.id}
                  connector={provider.id}
                  gatewayBaseUrl={gatewayBaseUrl}
                  className="agt-mark"
                  knownOnly
                />
              ))}
            {scope.more > 0 && <span className="agt-mark-more">+{scope.more}</span>}
          </span>
          <span className={`agt-row-fact agt-tone--${fact.tone}`}>{fact.text}</span>
        </span>
      </AgentsLink>
    </li>
  );
}
