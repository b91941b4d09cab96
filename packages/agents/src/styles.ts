import agentsCss from "./views/agents.css?inline";

const STYLE_ID = "orvia-agents-styles";

/** The module's stylesheet, added once: a module's CSS is not loaded by the page for it. */
export function injectAgentsStyles(doc: Document = document): void {
  if (doc.getElementById(STYLE_ID)) return;
  const style = doc.createElement("style");
  style.id = STYLE_ID;
  style.textContent = agentsCss;
  doc.head.append(style);
}
