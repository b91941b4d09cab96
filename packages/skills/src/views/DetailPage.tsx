import { readSkillFile } from "@orvia-studio/skill-file";
import { useEffect, useRef, useState } from "react";
import type { Department, Skill } from "../client/skillRecord";
import { tokenEstimate } from "../rules/authoring";
import { installCountText, installState, visibilityLabel } from "../rules/skillState";
import { DepartmentPicker, knownSlugs } from "./DepartmentPicker";
import { departmentLabel, shortDate } from "./format";
import { SharingSection } from "./SharingSection";
import { SkillArt } from "./SkillArt";
import { RawSkillFile, SkillMarkdown } from "./SkillMarkdown";
import { useAction } from "./useAction";
import { ErrorText } from "./ErrorText";

export interface DetailPageProps {
  skill: Skill;
  canEdit: boolean;
  departments: readonly Department[];
  focusSharing: boolean;
  gatewayBaseUrl: string;
  navigate: (path: string) => void;
  onInstall: () => Promise<void>;
  onUninstall: () => Promise<void>;
  onUpdate: (patch: { content?: string; departments?: string[] }) => Promise<void>;
  onDelete: () => Promise<void>;
  onPublish: () => Promise<void>;
  imageUrl: (imageId: string) => string;
  onRegenerateArt: (direction: string) => Promise<void>;
  onUnpublish: () => Promise<void>;
}

export function DetailPage(props: DetailPageProps) {
  const { skill, canEdit, departments } = props;
  const [raw, setRaw] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [preview, setPreview] = useState(false);
  const [editDepartments, setEditDepartments] = useState<string[]>(skill.departments);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const install = useAction(() => (installState(skill) === "installable" ? "Could not install this skill." : "Could not uninstall this skill."));
  const save = useAction(() => "Could not save this skill.");
  const remove = useAction(() => "Could not delete this skill.");
  const sharing = useRef<HTMLElement>(null);
  const state = installState(skill);
  const count = installCountText(skill);

  useEffect(() => {
    if (!props.focusSharing || !sharing.current) return;
    sharing.current.scrollIntoView({ block: "start" });
    sharing.current.focus();
  }, [props.focusSharing]);

  const body = readSkillFile(skill.content).body;
  return (
    <article className="skl-detail" aria-labelledby="skl-detail-title">
      <a
        href="/skills"
        onClick={(event) => {
          event.preventDefault();
          props.navigate("/skills");
        }}
      >
        All skills
      </a>
      <header className="skl-detail-header">
        <SkillArt skill={skill} imageUrl={props.imageUrl} onRegenerate={canEdit ? props.onRegenerateArt : null} />
        <h1 id="skl-detail-title">{skill.name}</h1>
        <p>{skill.description || "No description"}</p>
        <span className="skl-visibility">{visibilityLabel(skill.visibility)}</span>
        {skill.departments.map((slug) => (
          <span key={slug} className="skl-chip">
            {departmentLabel(slug, departments)}
          </span>
        ))}
      </header>
      <div className="skl-detail-layout">
        <div className="skl-file">
          {editing === null ? (
            <>
              <button type="button" onClick={() => setRaw(!raw)}>
                {raw ? "Rendered" : "Raw .md"}
              </button>
              {raw ? <RawSkillFile content={skill.content} /> : <SkillMarkdown text={body} gatewayBaseUrl={props.gatewayBaseUrl} />}
            </>
          ) : (
            <div className="skl-edit">
              <button type="button" onClick={() => setPreview(!preview)}>
                {preview ? "Edit markdown" : "Preview"}
              </button>
              {preview ? (
                <SkillMarkdown text={readSkillFile(editing).body} gatewayBaseUrl={props.gatewayBaseUrl} />
              ) : (
                <textarea aria-label="SKILL.md" rows={20} spellCheck={false} value={editing} onChange={(event) => setEditing(event.target.value)} />
              )}
              <p className="skl-hint">The name and description are re-read from the frontmatter when you save.</p>
              <DepartmentPicker departments={departments} chosen={editDepartments} onChange={setEditDepartments} hint="Optional" />
              <button type="button" onClick={() => setEditing(null)}>
                Cancel
              </button>
              <button
                type="button"
                disabled={save.busy || editing.trim() === ""}
                onClick={() =>
                  save.run(async () => {
                    await props.onUpdate(
                      departments.length > 0 ? { content: editing, departments: knownSlugs(editDepartments, departments) } : { content: editing },
                    );
                    setEditing(null);
                  })
                }
              >
                {save.busy ? "Saving…" : "Save changes"}
              </button>
              <ErrorText text={save.error} />
            </div>
          )}
          <section className="skl-portability">
            <h2>Portability</h2>
            <p>
              A skill is a plain Markdown file following the open Agent Skills standard, so it is not tied to Orvia — the same file works in any
              compatible agent client. Orvia runs it as you, through the Gateway, so it can only reach what your account already can.
            </p>
          </section>
        </div>
        <aside className="skl-side">
          {skill.installed !== undefined && state !== "owned" ? (
            <div className="skl-install">
              {state === "installable" ? (
                <button type="button" disabled={install.busy} onClick={() => install.run(props.onInstall)}>
                  {install.busy ? "Installing…" : "Install for me"}
                </button>
              ) : null}
              {state === "installed" ? (
                <button type="button" disabled={install.busy} onClick={() => install.run(props.onUninstall)}>
                  {install.busy ? "Removing…" : "Remove from my skills"}
                </button>
              ) : null}
              {state === "granted" ? <p>Provided by your organization</p> : null}
              <ErrorText text={install.error} />
            </div>
          ) : null}
          {canEdit ? null : <p>Published by someone else, so it is read-only for you.</p>}
          <p>Adds ~{tokenEstimate(skill.content)} tokens to every session</p>
          {count ? <p>{count}</p> : null}
          <dl>
            <dt>Version</dt>
            <dd>v{skill.version ?? 1}</dd>
            <dt>Last change</dt>
            <dd>{shortDate(skill.updatedAt)}</dd>
            <dt>Owner</dt>
            <dd>{skill.ownerName ?? ""}</dd>
            <dt>Source</dt>
            <dd>{skill.sourceRepo ?? "Written in Studio"}</dd>
          </dl>
          {canEdit ? (
            <div className="skl-owner">
              <p>This is your skill</p>
              <button
                type="button"
                onClick={() => {
                  setEditing(skill.content);
                  setEditDepartments(skill.departments);
                }}
              >
                Edit
              </button>
              {confirmDelete ? (
                <div role="alertdialog" aria-label="Delete this skill">
                  <p>Delete it? Anyone who installed it loses it the next time their agent starts.</p>
                  <button type="button" disabled={remove.busy} onClick={() => remove.run(props.onDelete)}>
                    {remove.busy ? "Deleting…" : "Delete"}
                  </button>
                  <button type="button" onClick={() => setConfirmDelete(false)}>
                    Cancel
                  </button>
                </div>
              ) : (
                <button type="button" onClick={() => setConfirmDelete(true)}>
                  Delete
                </button>
              )}
              <ErrorText text={remove.error} />
            </div>
          ) : null}
        </aside>
      </div>
      {canEdit ? (
        <SharingSection
          ref={sharing}
          skill={skill}
          departments={departments}
          onPublish={props.onPublish}
          onUnpublish={props.onUnpublish}
          onSaveDepartments={(slugs) => props.onUpdate({ departments: slugs })}
        />
      ) : null}
    </article>
  );
}
