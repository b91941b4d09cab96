import type { Skill } from "../client/skillRecord";

export function SkillsSidebar({ own, openId, navigate }: { own: readonly Skill[]; openId: string | null; navigate: (path: string) => void }) {
  const link = (path: string) => (event: { preventDefault(): void }) => {
    event.preventDefault();
    navigate(path);
  };
  return (
    <nav className="skl-sidebar" aria-label="Skills">
      <h2>Skills</h2>
      <a href="/skills/new" onClick={link("/skills/new")}>
        + New skill
      </a>
      {own.length === 0 ? (
        <p>No skills yet.</p>
      ) : (
        <ul>
          {own.map((skill) => (
            <li key={skill.skillId}>
              <a
                href={`/skills/${skill.skillId}`}
                aria-current={skill.skillId === openId ? "page" : undefined}
                onClick={link(`/skills/${skill.skillId}`)}
              >
                <span className="skl-sidebar-name">{skill.name}</span>
                <span className="skl-sidebar-description">{skill.description}</span>
              </a>
            </li>
          ))}
        </ul>
      )}
    </nav>
  );
}
