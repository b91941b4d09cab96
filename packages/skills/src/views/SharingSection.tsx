import { forwardRef, useState } from "react";
import type { Department, Skill } from "../client/skillRecord";
import { DepartmentPicker, knownSlugs } from "./DepartmentPicker";
import { failureText } from "./format";
import { useAction } from "./useAction";
import { ErrorText } from "./ErrorText";

export interface SharingSectionProps {
  skill: Skill;
  departments: readonly Department[];
  onPublish: () => Promise<void>;
  onUnpublish: () => Promise<void>;
  onSaveDepartments: (slugs: string[]) => Promise<void>;
}

const TIERS = [
  {
    id: "private",
    title: "Private — only you",
    text: "Nobody else can see or install it. It still costs you context on every session, and it stays out of the catalog.",
    review: "No review. Your changes apply the moment you save.",
  },
  {
    id: "org",
    title: "Org catalog — everyone at Brinwell",
    text: "Listed in the catalog for the whole company. Anyone can find and install it, and your updates reach them all.",
    review: "No review — it appears immediately. Only you can unpublish it.",
  },
] as const;

export const SharingSection = forwardRef<HTMLElement, SharingSectionProps>(function SharingSection(
  { skill, departments, onPublish, onUnpublish, onSaveDepartments },
  ref,
) {
  const { busy, error, run } = useAction((failure) => failureText(failure, "failed"));
  const saved = knownSlugs(skill.departments, departments);
  const [chosen, setChosen] = useState<string[]>(saved);
  const [departmentState, setDepartmentState] = useState<"idle" | "saving" | "saved" | "failed">("idle");
  const published = skill.visibility !== "private";

  const saveDepartments = async () => {
    setDepartmentState("saving");
    try {
      await onSaveDepartments(knownSlugs(chosen, departments));
      setDepartmentState("saved");
    } catch {
      setDepartmentState("failed");
    }
  };
  const changed = knownSlugs(chosen, departments).join() !== saved.join();

  return (
    <section ref={ref} tabIndex={-1} className="skl-sharing" aria-labelledby="skl-sharing-title">
      <h2 id="skl-sharing-title">Who can use this skill</h2>
      <p className="skl-hint">Visibility changes take effect the next time each person’s agent starts.</p>
      <ul className="skl-tiers">
        {TIERS.map((tier) => (
          <li key={tier.id} data-current={skill.visibility === tier.id}>
            <strong>{tier.title}</strong>
            {skill.visibility === tier.id ? <span className="skl-current">Current</span> : null}
            <p>{tier.text}</p>
            <p className="skl-hint">{tier.review}</p>
          </li>
        ))}
      </ul>
      {skill.visibility === "team" ? (
        <p className="skl-notice">This skill is shared with a group, a tier Studio no longer offers. Unpublish to make it private again.</p>
      ) : null}
      {published ? (
        <div>
          <button type="button" disabled={busy} onClick={() => run(onUnpublish)}>
            {busy ? "Unpublishing…" : "Unpublish"}
          </button>
          <p className="skl-hint">
            Unpublishing takes effect immediately — it drops out of everyone’s skills at once. It cannot undo what already ran, because a skill
            is instructions the agent has already read.
          </p>
        </div>
      ) : (
        <button type="button" disabled={busy} onClick={() => run(onPublish)}>
          {busy ? "Publishing…" : "Publish to everyone"}
        </button>
      )}
      <ErrorText text={error} />
      <DepartmentPicker
        departments={departments}
        chosen={chosen}
        onChange={(next) => {
          setChosen(next);
          setDepartmentState("idle");
        }}
        hint="Departments people can browse by in the catalog. They don’t change who can see or use this skill — that’s the choice above."
      />
      {departments.length > 0 ? (
        <div>
          <button type="button" disabled={!changed || departmentState === "saving"} onClick={saveDepartments}>
            {departmentState === "saving" ? "Saving…" : "Save departments"}
          </button>
          {departmentState === "saved" ? <span role="status">Departments saved.</span> : null}
          {departmentState === "failed" ? <span role="alert">Could not save departments.</span> : null}
        </div>
      ) : null}
    </section>
  );
});
