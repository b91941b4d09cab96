import { useEffect } from "react";
import type { SkillSummary } from "../client";

export const SLASH_LIST_ID = "ochat-slash-list";
export const slashOptionId = (index: number) => `ochat-slash-opt-${index}`;

/** The skills offered for "/<query>"; focus stays in the composer's input throughout. */
export function SlashMenu(props: {
  skills: readonly SkillSummary[];
  active: number;
  onHighlight(index: number): void;
  onPick(skill: SkillSummary): void;
}) {
  useEffect(() => {
    document.getElementById(slashOptionId(props.active))?.scrollIntoView?.({ block: "nearest" });
  }, [props.active]);

  return (
    <div className="ochat-popover ochat-slash">
      <div className="ochat-popover__title">Skills · ↑↓ to choose, Enter to pick</div>
      <ul className="ochat-slash__list" role="listbox" id={SLASH_LIST_ID} aria-label="Skills">
        {props.skills.map((skill, index) => (
          <li
            key={skill.skillId}
            id={slashOptionId(index)}
            role="option"
            aria-selected={index === props.active}
            className={index === props.active ? "ochat-slash__option ochat-slash__option--active" : "ochat-slash__option"}
            onMouseDown={(event) => event.preventDefault()}
            onMouseEnter={() => props.onHighlight(index)}
            onClick={() => props.onPick(skill)}
          >
            <span className="ochat-slash__name">/{skill.name}</span>
            {skill.description ? <span className="ochat-slash__description">{skill.description}</span> : null}
          </li>
        ))}
      </ul>
    </div>
  );
}
