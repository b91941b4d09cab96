import { useState } from "react";
import type { Skill } from "../client/skillRecord";
import { skillInitials } from "../rules/skillState";
import { ErrorText } from "./ErrorText";
import { failureText } from "./format";
import { useAction } from "./useAction";

export interface SkillArtProps {
  skill: Skill;
  imageUrl: (imageId: string) => string;
  /** Present for the owner: draws new art from the skill (or the direction) and stores it. */
  onRegenerate: ((direction: string) => Promise<void>) | null;
}

/** The detail page's art, 112 px, with the owner's regeneration. */
export function SkillArt({ skill, imageUrl, onRegenerate }: SkillArtProps) {
  const [direction, setDirection] = useState("");
  const generate = useAction((failure) => failureText(failure, "Could not generate new art. Try again."));
  return (
    <div className="skl-detail-art">
      {skill.iconImageId ? (
        <img className="skl-art" src={imageUrl(skill.iconImageId)} alt="" width={112} height={112} />
      ) : (
        <span className="skl-initials skl-initials-large">{skillInitials(skill.name)}</span>
      )}
      {onRegenerate ? (
        <div className="skl-art-controls">
          <label htmlFor="skl-art-direction">Art direction (optional)</label>
          <input
            id="skl-art-direction"
            placeholder="e.g. a brass warehouse scale, side on"
            value={direction}
            onChange={(event) => setDirection(event.target.value)}
          />
          <button type="button" disabled={generate.busy} onClick={() => generate.run(() => onRegenerate(direction))}>
            {generate.busy ? "Generating…" : skill.iconImageId ? "Regenerate art" : "Generate art"}
          </button>
          <ErrorText text={generate.error} />
        </div>
      ) : null}
    </div>
  );
}
