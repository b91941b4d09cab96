import { useMemo, useState } from "react";
import type { Department, Skill } from "../client/skillRecord";
import { isMine, isSharedWithMe, mergeSkillLists } from "../rules/skillState";
import { SkillRow } from "./SkillRow";

export interface LibraryPageProps {
  own: readonly Skill[];
  catalog: readonly Skill[];
  catalogFailed: boolean;
  departments: readonly Department[];
  navigate: (path: string) => void;
  onInstall: (skill: Skill) => Promise<void>;
  onUninstall: (skill: Skill) => Promise<void>;
  gatewayBaseUrl: string;
  imageUrl: (imageId: string) => string;
}

type View = "mine" | "shared";

function matches(skill: Skill, query: string): boolean {
  const q = query.trim().toLowerCase();
  return q === "" || skill.name.toLowerCase().includes(q) || skill.description.toLowerCase().includes(q);
}

export function LibraryPage(props: LibraryPageProps) {
  const { departments, navigate } = props;
  const [query, setQuery] = useState("");
  const [department, setDepartment] = useState("");
  const [view, setView] = useState<View>("mine");
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const all = useMemo(() => mergeSkillLists(props.catalog, props.own), [props.catalog, props.own]);
  const inView = (v: View) => all.filter(v === "mine" ? isMine : isSharedWithMe);
  const viewed = inView(view);
  const searched = viewed.filter((skill) => matches(skill, query));
  const shown = searched.filter((skill) => department === "" || skill.departments.includes(department));
  const allExpanded = shown.length > 0 && shown.every((skill) => expanded.has(skill.skillId));

  const toggle = (id: string) => {
    const next = new Set(expanded);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setExpanded(next);
  };
  const resetFilters = () => {
    setQuery("");
    setDepartment("");
  };

  return (
    <section className="skl-library" aria-labelledby="skl-library-title">
      <header className="skl-header">
        <h1 id="skl-library-title">Skills</h1>
        <p>Install it once here and Orvia uses it automatically, or call it by name with “/”.</p>
        <button type="button" onClick={() => navigate("/skills/new")}>
          New skill
        </button>
      </header>
      <div className="skl-filters">
        <input
          type="search"
          aria-label="Search name or description"
          placeholder="Search name or description"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        {departments.length > 0 ? (
          <select aria-label="Department" value={department} onChange={(event) => setDepartment(event.target.value)}>
            <option value="">All departments</option>
            {departments.map((d) => (
              <option key={d.slug} value={d.slug}>
                {d.label}
              </option>
            ))}
          </select>
        ) : null}
        <div role="tablist" aria-label="Which skills">
          {(["mine", "shared"] as const).map((v) => (
            <button key={v} type="button" role="tab" aria-selected={view === v} onClick={() => setView(v)}>
              {v === "mine" ? "My skills" : "Shared with me"} <span className="skl-count">{inView(v).length}</span>
            </button>
          ))}
        </div>
        <button
          type="button"
          onClick={() => setExpanded(allExpanded ? new Set() : new Set(shown.map((skill) => skill.skillId)))}
        >
          {allExpanded ? "Collapse all" : "Expand all"}
        </button>
        <span className="skl-shown">
          {shown.length} of {viewed.length} skills
        </span>
      </div>
      {props.catalogFailed && all.length > 0 ? (
        <p className="skl-notice" role="status">
          Some skills could not be loaded, so this list is incomplete. Refresh to try again.
        </p>
      ) : null}
      {shown.length > 0 ? (
        <ul className="skl-rows">
          {shown.map((skill) => (
            <SkillRow
              key={skill.skillId}
              skill={skill}
              departments={departments}
              expanded={expanded.has(skill.skillId)}
              onToggle={() => toggle(skill.skillId)}
              onOpen={() => navigate(`/skills/${skill.skillId}`)}
              onInstall={() => props.onInstall(skill)}
              onUninstall={() => props.onUninstall(skill)}
              gatewayBaseUrl={props.gatewayBaseUrl}
              imageUrl={props.imageUrl}
            />
          ))}
        </ul>
      ) : (
        <LibraryEmpty
          failed={props.catalogFailed && all.length === 0}
          noSkills={viewed.length === 0}
          departmentOnly={department !== "" && searched.length > 0}
          beforeDepartment={searched.length}
          view={view}
          onReset={resetFilters}
          onNew={() => navigate("/skills/new")}
        />
      )}
    </section>
  );
}

interface EmptyProps {
  failed: boolean;
  noSkills: boolean;
  departmentOnly: boolean;
  beforeDepartment: number;
  view: View;
  onReset: () => void;
  onNew: () => void;
}

function LibraryEmpty({ failed, noSkills, departmentOnly, beforeDepartment, view, onReset, onNew }: EmptyProps) {
  if (failed) return <p className="skl-empty">Could not load skills. Refresh to try again.</p>;
  if (noSkills) {
    return (
      <div className="skl-empty">
        <p>No skills yet.</p>
        <p>Create one to teach Orvia a procedure you repeat.</p>
        <button type="button" onClick={onNew}>
          New skill
        </button>
      </div>
    );
  }
  const where = view === "mine" ? "in your skills" : "in the org catalog";
  return (
    <div className="skl-empty">
      <p>No skills match these filters.</p>
      <p>
        {departmentOnly
          ? `Your department has nothing published yet. Clear the department filter to see the ${beforeDepartment} ${beforeDepartment === 1 ? "skill" : "skills"} ${where}, or write the first one.`
          : "Try a broader search, or clear the filters to see the whole catalog."}
      </p>
      <button type="button" onClick={onReset}>
        Reset filters
      </button>
      <button type="button" onClick={onNew}>
        New skill
      </button>
    </div>
  );
}
