import type { UIMessage } from "ai";
import { ExternalLinkIcon } from "./icons";

interface Source {
  key: string;
  label: string;
  href: string | null;
}

function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname || null;
  } catch {
    return null;
  }
}

const isWebUrl = (url: string) => /^https?:\/\//i.test(url) && hostOf(url) !== null;

function sourcesOf(message: UIMessage): Source[] {
  const sources: Source[] = [];
  message.parts.forEach((part, index) => {
    if (part.type === "source-url") {
      sources.push({
        key: `${index}`,
        label: part.title || hostOf(part.url) || part.url,
        href: isWebUrl(part.url) ? part.url : null,
      });
    } else if (part.type === "source-document") {
      sources.push({ key: `${index}`, label: part.title || part.filename || "Document", href: null });
    }
  });
  return sources;
}

/** The message's cited sources, numbered in order; only web addresses become links. */
export function SourcesStrip({ message }: { message: UIMessage }) {
  const sources = sourcesOf(message);
  if (sources.length === 0) return null;
  return (
    <div className="ochat-sources">
      <span className="ochat-label">Sources</span>
      {sources.map((source, position) => {
        const content = (
          <>
            <span className="ochat-source-index">{position + 1}</span>
            <span className="ochat-truncate">{source.label}</span>
            <ExternalLinkIcon />
          </>
        );
        return source.href !== null ? (
          <a key={source.key} className="ochat-source" href={source.href} target="_blank" rel="noopener noreferrer">
            {content}
          </a>
        ) : (
          <span key={source.key} className="ochat-source">
            {content}
          </span>
        );
      })}
    </div>
  );
}
