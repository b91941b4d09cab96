import { readSkillFile } from "@orvia-studio/skill-file";
import { useState } from "react";
import type { Department, Skill } from "../client/skillRecord";
import { INSTALL_BADGES, installCountText, installState, skillInitials, visibilityLabel } from "../rules/skillState";
import { departmentLabel, failureText, shortDate } from "./format";
import { RawSkillFile, SkillMarkdown } from "./SkillMarkdown";
import { useAction } from "./useAction";
import { ErrorText } from "./ErrorText";

export interface SkillRowProps {
  skill: Skill;
  departments: readonly Department[];
  expanded: boolean;
  onToggle: () => void;
  onOpen: () => void;
  onInstall: () => Promise<void>;
  onUninstall: () => Promise<void>;
  gatewayBaseUrl: string;
  imageUrl: (imageId: string) => string;
}

export function SkillRow({ skill, departments, expanded, onToggle, onOpen, onInstall, onUninstall, gatewayBaseUrl, imageUrl }: SkillRowProps) {
  const [view, setView] = useState<"formatted" | "markdown">("formatted");
  const { busy, error, run } = useAction((failure) => failureText(failure, "That did not work. Try again."));
  const state = installState(skill);
  const count = installCountText(skill);
  const shown = skill.departments.slice(0, 3);

  return (
    <li className="skl-row" data-skill-id={skill.skillId}>
      <button type="button" className="skl-row-head" aria-expanded={expanded} onClick={onToggle}>
        {skill.iconImageId ? (
          <img className="skl-art" src={imageUrl(skill.iconImageId)} alt="" width={40} height={40} />
        ) : (
          <span className="skl-initials">{skillInitials(skill.name)}</span>
        )}
        <span className="skl-row-name">{skill.name}</span>
        {expanded ? null : <span className="skl-row-description">{skill.description}</span>}
        {count ? <span className="skl-row-count">{count}</span> : null}
        {shown.map((slug) => (
          <span key={slug} className="skl-chip">
            {departmentLabel(slug, departments)}
          </span>
        ))}
        {skill.departments.length > 3 ? <span className="skl-chip">+{skill.departments.length - 3}</span> : null}
        <span className={`skl-badge skl-badge-${state}`}>{INSTALL_BADGES[state]}</span>
        <span className="skl-visibility">{visibilityLabel(skill.visibility)}</span>
      </button>
      {expanded ? (
        <div className="skl-row-body">
          <p>{skill.description}</p>
          <div className="skl-switch" role="group" aria-label="Show as">
            <button type="button" aria-pressed={view === "formatted"} onClick={() => setView("formatted")}>
              Formatted
            </button>
            <button type="button" aria-pressed={view === "markdown"} onClick={() => setView("markdown")}>
              Markdown
            </button>
          </div>
          {view === "formatted" ? (
            <SkillMarkdown text={readSkillFile(skill.content).body} gatewayBaseUrl={gatewayBaseUrl} />
          ) : (
            <RawSkillFile content={skill.content} />
          )}
          <div className="skl-row-actions">
            <button type="button" onClick={onOpen}>
              Open
            </button>
            {state === "installable" ? (
              <button type="button" disabled={busy} onClick={() => run(onInstall)}>
                Install
              </button>
            ) : null}
            {state === "installed" ? (
              <button type="button" disabled={busy} onClick={() => run(onUninstall)}>
                Uninstall
              </button>
            ) : null}
            {state === "granted" ? <span className="skl-granted">Provided by your organization</span> : null}
            <ErrorText text={error} />
          </div>
          <p className="skl-meta">
            v{skill.version ?? 1} · {shortDate(skill.updatedAt)}
          </p>
        </div>
      ) : null}
    </li>
  );
}
