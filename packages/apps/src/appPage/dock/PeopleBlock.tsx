import type { AppDetail } from "../../client/appSummary";
import type { OwnerNames } from "../../people/ownerNames";
import { initials, peopleTitle, type Audience } from "./audience";

interface PeopleBlockProps {
  detail: AppDetail;
  audience: Audience;
  names: OwnerNames;
  onShare(): void;
}

const SHOWN = 2;

/** The owner's view of who can open the app: the first two as initials, then how many more. */
export function PeopleBlock({ detail, audience, names, onShare }: PeopleBlockProps) {
  const people = [
    names.nameFor(detail.app.ownerOid) ?? "",
    ...detail.members.map((member) => member.name ?? names.nameFor(member.oid) ?? ""),
  ];
  const rest = people.length - SHOWN;
  return (
    <section className="apps-dock__block apps-dock__people" aria-label="People">
      <span className="apps-dock__avatars" aria-hidden="true">
        {people.slice(0, SHOWN).map((name, at) => (
          <span key={at} className="apps-dock__avatar">
            {initials(name) || "·"}
          </span>
        ))}
        {rest > 0 ? <span className="apps-dock__avatar">{"+" + rest}</span> : null}
      </span>
      <span>{peopleTitle(audience)}</span>
      <button type="button" onClick={onShare}>
        Share with people
      </button>
    </section>
  );
}
