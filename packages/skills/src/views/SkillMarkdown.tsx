import { useEffect, useState, type ComponentType } from "react";

interface RendererProps {
  text: string;
  mediaOrigins: readonly string[];
  openExternal: ((url: string) => Promise<void>) | null;
  className?: string;
}

let renderer: Promise<ComponentType<RendererProps>> | null = null;

// The chat's renderer (no raw HTML, safe URLs, media only from our origins, noopener links) comes
// with the chat embed, which is loaded only when a skill body is first shown.
function loadRenderer(): Promise<ComponentType<RendererProps>> {
  renderer ??= import("@orvia-studio/chat-embed").then(
    (embed) => embed.loadMarkdownRenderer(),
    (error: unknown) => {
      renderer = null;
      throw error;
    },
  );
  return renderer;
}

/** A skill body written by someone else, rendered as the chat renders answers; plain text if that cannot load. */
export function SkillMarkdown({ text, gatewayBaseUrl }: { text: string; gatewayBaseUrl: string }) {
  const [Renderer, setRenderer] = useState<ComponentType<RendererProps> | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    loadRenderer().then(
      (loaded) => live && setRenderer(() => loaded),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, []);
  if (Renderer) {
    return <Renderer text={text} mediaOrigins={[new URL(gatewayBaseUrl).origin]} openExternal={null} className="skl-markdown" />;
  }
  return <pre className="skl-raw" aria-busy={!failed}>{failed ? text : null}</pre>;
}

/** The file as text, never as markup. */
export function RawSkillFile({ content }: { content: string }) {
  return <pre className="skl-raw">{content}</pre>;
}
