import { ConnectorMark } from "@orvia-studio/connector-marks";
import { AGENT_TEMPLATES, RUN_STYLES } from "../model/templates";
import { providersOf } from "../model/tools";
import { AgentIcon } from "./AgentIcon";
import { AgentsLink } from "./AgentsLink";
import type { Navigate } from "./navigation";

interface TemplatesSectionProps {
  gatewayBaseUrl: string;
  imageUrl: (imageId: string) => string;
  navigate: Navigate;
}

export function TemplatesSection({ gatewayBaseUrl, imageUrl, navigate }: TemplatesSectionProps) {
  return (
    <section className="agt-templates" aria-labelledby="agt-templates-heading">
      <h2 id="agt-templates-heading">Start from a template</h2>
      <ul className="agt-template-list">
        {AGENT_TEMPLATES.map((template) => {
          const [badge, badgeHover] = RUN_STYLES[template.style];
          return (
            <li key={template.id} className="agt-template" title={template.unavailable ?? undefined}>
              <AgentIcon agent={{ icon: template.icon, iconImageId: null }} imageUrl={imageUrl} />
              <span className="agt-row-name">{template.name}</span>
              <span className="agt-row-description">{template.description}</span>
              {template.unavailable === null ? (
                <>
                  <span className="agt-badge" title={badgeHover}>
                    {badge}
                  </span>
                  <span className="agt-row-scope">
                    {providersOf(template.tools).map((provider) => (
                      <ConnectorMark key={provider.id} connector={provider.id} gatewayBaseUrl={gatewayBaseUrl} className="agt-mark" knownOnly />
                    ))}
                  </span>
                  <AgentsLink href={`/agents/new?template=${encodeURIComponent(template.id)}`} navigate={navigate} className="agt-button">
                    Use template
                  </AgentsLink>
                </>
              ) : (
                <button type="button" className="agt-button" disabled>
                  soon
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
