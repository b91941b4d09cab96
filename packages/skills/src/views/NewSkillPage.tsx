import { otherFrontMatterKeys, readSkillFile } from "@orvia-studio/skill-file";
import { useState, type ReactNode } from "react";
import type { Department } from "../client/skillRecord";
import {
  assembledFile,
  canSave,
  chatHandoffUrl,
  MAX_DESCRIPTION_LENGTH,
  nameRules,
  tokenEstimate,
  type SkillDraft,
} from "../rules/authoring";
import { DepartmentPicker, knownSlugs } from "./DepartmentPicker";
import { failureText } from "./format";
import { InstructionsEditor } from "./InstructionsEditor";
import type { SkillDraftFromChat } from "./SkillChatPanel";
import { ErrorText } from "./ErrorText";

export interface NewSkillPageProps {
  catalogNames: readonly string[];
  departments: readonly Department[];
  firstSkill: boolean;
  /** Saves the file; the page then goes to the new skill (sharing focused) or back to the library. */
  onSave: (content: string, departments: string[] | null, then: "library" | "sharing") => Promise<void>;
  openChat: (url: string) => void;
  /** The chat beside the form, or null when the chat cannot be shown here (the hand-off is used). */
  chatPanel: ((hooks: { onDraft: (draft: SkillDraftFromChat) => void; onHandoff: () => void }) => ReactNode) | null;
}

export function NewSkillPage({ catalogNames, departments, firstSkill, onSave, openChat, chatPanel }: NewSkillPageProps) {
  const [draft, setDraft] = useState<SkillDraft>({ name: "", description: "", body: "" });
  // The last raw text typed, and whether the form has changed since.
  const [raw, setRaw] = useState<string | null>(null);
  const [rawCurrent, setRawCurrent] = useState(false);
  const [rawMode, setRawMode] = useState(false);
  const [chosen, setChosen] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [asideOpen, setAsideOpen] = useState(firstSkill);
  const [chatOpen, setChatOpen] = useState(false);
  // Where the chat sits beside the form; it starts beside it on every visit.
  const [layout, setLayout] = useState<"split" | "expanded" | "collapsed">("split");
  const [draftRefused, setDraftRefused] = useState<string | null>(null);

  const file = assembledFile(draft);
  const rules = nameRules(draft.name, catalogNames);
  const description = draft.description.trim();
  // A raw file is saved as typed, keeping what the form has no field for, while it still names itself
  // and says what it is for; otherwise the form's file is saved and the keys it drops are named.
  const rawRead = raw === null ? null : readSkillFile(raw);
  const content = raw !== null && rawCurrent && rawRead?.name && rawRead.description ? raw : file;
  const lost = raw !== null && content === file ? otherFrontMatterKeys(raw) : [];

  const editForm = (patch: Partial<SkillDraft>) => {
    setDraft({ ...draft, ...patch });
    setRawCurrent(false);
  };
  const editRaw = (text: string) => {
    setRaw(text);
    setRawCurrent(true);
    setDraft(readSkillFile(text));
  };
  // A chat draft fills the form; its own text is kept as the file when it names itself and says what it is for.
  const applyDraft = (chatDraft: SkillDraftFromChat) => {
    if (chatDraft.replaces) {
      setDraftRefused(
        `That draft updates your existing skill “${chatDraft.replaces}”. Open it from the library to change it — this form only creates new skills.`,
      );
      return;
    }
    setDraftRefused(null);
    const read = readSkillFile(chatDraft.content);
    setDraft({ name: read.name || chatDraft.name, description: read.description || draft.description, body: read.body });
    setRaw(chatDraft.content);
    setRawCurrent(read.name !== "" && read.description !== "");
  };
  const handoff = () => openChat(chatHandoffUrl(draft.name, draft.description));
  const describe = () => (chatPanel ? setChatOpen(true) : handoff());
  const save = async (then: "library" | "sharing") => {
    setSaving(true);
    setError(null);
    try {
      await onSave(content, departments.length > 0 ? knownSlugs(chosen, departments) : null, then);
    } catch (failure) {
      setError(failureText(failure, "Could not save the skill. Try again."));
      setSaving(false);
    }
  };

  return (
    <section className="skl-new" aria-labelledby="skl-new-title">
      <header className="skl-header">
        <h1 id="skl-new-title">New Skill</h1>
        <p>Write the procedure once. Studio assembles the files your agent needs.</p>
        <p className="skl-hint">Saved skills are private until you share them.</p>
      </header>
      {asideOpen ? (
        <aside className="skl-first" aria-label="This is your first skill — here’s the whole idea">
          <h2>This is your first skill — here’s the whole idea</h2>
          <p>The description is the one line your agent reads to decide whether the skill applies. The steps are what it follows once it does.</p>
          <button type="button" onClick={() => setAsideOpen(false)}>
            Dismiss
          </button>
        </aside>
      ) : null}
      <div className="skl-new-layout" data-layout={chatOpen ? layout : "form"}>
        <div className="skl-form" hidden={chatOpen && layout === "expanded"}>
          <button type="button" onClick={() => setRawMode(!rawMode)}>
            {rawMode ? "Edit in the form" : "Edit raw markdown"}
          </button>
          {rawMode ? (
            <div className="skl-field">
              <label htmlFor="skl-raw">Raw editor · changes sync back to the form</label>
              <textarea id="skl-raw" rows={20} spellCheck={false} value={rawCurrent && raw !== null ? raw : file} onChange={(event) => editRaw(event.target.value)} />
            </div>
          ) : (
            <>
              <div className="skl-field">
                <label htmlFor="skl-name">Name</label>
                <span className="skl-hint">How your agent refers to this skill</span>
                <input id="skl-name" placeholder="cycle-count-variance" value={draft.name} onChange={(event) => editForm({ name: event.target.value })} />
                <ul className="skl-rules" aria-label="Name rules">
                  {rules.map((rule) => (
                    <li key={rule.label} data-passes={rule.passes}>
                      <span aria-hidden="true">{rule.passes ? "✓" : "✕"}</span> {rule.label}
                    </li>
                  ))}
                </ul>
              </div>
              <div className="skl-field">
                <label htmlFor="skl-description">Description</label>
                <span className="skl-counter">
                  {description.length} / {MAX_DESCRIPTION_LENGTH}
                </span>
                <textarea id="skl-description" rows={3} value={draft.description} onChange={(event) => editForm({ description: event.target.value })} />
                <p className="skl-hint">
                  This is the one line the agent reads to decide whether to use your skill. Say when to use it and what it covers — not how good it is.
                </p>
                <p className="skl-example">
                  <strong>Works</strong> “Use when a cycle count doesn’t match on-hand quantities in Brinwell. Covers recount rules, variance
                  thresholds by location, and the adjustment memo.”
                </p>
                <p className="skl-example">
                  <strong>Too vague to trigger</strong> “Helps with inventory counting. A great skill for warehouse teams.”
                </p>
              </div>
              <InstructionsEditor value={draft.body} onChange={(body) => editForm({ body })} />
              {draft.body.trim() === "" ? (
                <div className="skl-describe">
                  <button type="button" onClick={describe}>
                    Describe it, and Orvia drafts the skill
                  </button>
                  <p className="skl-hint">
                    Say what you want this skill to do in your own words. Orvia writes the description and steps into this form, and nothing is
                    saved until you press Save.
                  </p>
                </div>
              ) : null}
              <DepartmentPicker departments={departments} chosen={chosen} onChange={setChosen} hint="Optional" />
            </>
          )}
          <ErrorText text={draftRefused} />
          {lost.length > 0 ? (
            <p className="skl-notice" role="status">
              Saving builds the file from the form, which drops these front-matter keys of the raw text: {lost.join(", ")}.
            </p>
          ) : null}
          <div className="skl-save">
            <button type="button" disabled={saving || !canSave(draft, catalogNames)} onClick={() => save("library")}>
              {saving ? "Saving…" : "Save"}
            </button>
            <button type="button" disabled={saving || !canSave(draft, catalogNames)} onClick={() => save("sharing")}>
              Continue to sharing
            </button>
            <ErrorText text={error} />
          </div>
        </div>
        {chatOpen && chatPanel ? (
          <div className="skl-chat-column">
            <div className="skl-layout-buttons">
              {layout === "collapsed" ? (
                <button type="button" onClick={() => setLayout("split")}>
                  Chat
                </button>
              ) : (
                <>
                  {layout === "expanded" ? (
                    <button type="button" title="Show the skill form beside the chat again" onClick={() => setLayout("split")}>
                      Show form
                    </button>
                  ) : (
                    <button type="button" title="Give the chat the full width" onClick={() => setLayout("expanded")}>
                      Expand
                    </button>
                  )}
                  <button type="button" title="Hide the chat. Nothing in it is lost." onClick={() => setLayout("collapsed")}>
                    Hide
                  </button>
                </>
              )}
            </div>
            {/* Hidden, not unmounted: the conversation stays as it was. */}
            <div hidden={layout === "collapsed"}>{chatPanel({ onDraft: applyDraft, onHandoff: handoff })}</div>
          </div>
        ) : null}
        <aside className="skl-assembled" aria-label="Assembled skill" hidden={chatOpen && layout === "expanded"}>
          <h2>Assembled skill</h2>
          <p>~{tokenEstimate(content)} tokens</p>
          <p className="skl-path">
            {draft.name.trim() || "your-skill"}/<span>SKILL.md</span>
          </p>
          <pre className="skl-raw">{content}</pre>
        </aside>
      </div>
    </section>
  );
}
