import type { Agent } from "../model/agentRecord";

interface AgentIconProps {
  agent: Pick<Agent, "icon" | "iconImageId">;
  imageUrl: (imageId: string) => string;
}

/** The agent's generated art when it has some, else its glyph. */
export function AgentIcon({ agent, imageUrl }: AgentIconProps) {
  if (agent.iconImageId !== null) {
    return <img className="agt-icon agt-icon--art" src={imageUrl(agent.iconImageId)} alt="" aria-hidden="true" />;
  }
  return <span className={`agt-icon agt-icon--${agent.icon}`} aria-hidden="true" data-icon={agent.icon} />;
}
