import {
  APP_DATA_TOOLS,
  APP_SYSTEM,
  capabilityRow,
  capabilitySection,
  capabilitySystem,
  EDITORS_DATA_CAPABILITY,
  MODEL_SYSTEM,
  type CapabilityRow,
  type Section,
  type ToolMetadata,
} from "./capabilities";

export interface CapabilityGroup {
  system: string;
  rows: CapabilityRow[];
  counts: { read: number; write: number; unknown: number };
  badge: "Can write" | "Not verified" | null;
  countLine: string;
  sentence: string;
}

export interface ConsentSection {
  section: Section;
  heading: string;
  note: string | null;
  groups: CapabilityGroup[];
}

const SECTIONS: { section: Section; heading: string; note: string | null }[] = [
  { section: "read", heading: "Looks at things", note: "Reads only. Changes nothing." },
  { section: "change", heading: "Changes things other people will see", note: "Orvia cannot promise these only look." },
  { section: "model", heading: "Uses the Orvia model", note: null },
];

export const UNVERIFIED_NOTE =
  "Nobody at Brinwell has checked this one yet, so Orvia cannot promise it only looks. It sits here, with the changes, until someone does.";

function groupSentence(system: string, rows: CapabilityRow[], counts: CapabilityGroup["counts"]): string {
  if (system === MODEL_SYSTEM) {
    return "Asks the Orvia model to write or summarise something for the app. It cannot change anything in another system.";
  }
  if (system === APP_SYSTEM) {
    if (rows.some((row) => APP_DATA_TOOLS.includes(row.name))) {
      return "Saves and reads data inside this app, as you. Anything it saves as shared, everyone who can open the app can see.";
    }
    if (rows.some((row) => row.name === EDITORS_DATA_CAPABILITY)) {
      return "Anyone who can edit this app can read and change what you save in it.";
    }
    return "Tells this app who you are. It changes nothing.";
  }
  const { read, write, unknown } = counts;
  const tail = unknown > 0 ? ` Plus ${unknown} Orvia cannot check — turn those on only if you know you need them.` : "";
  if (write > 0 && read > 0) return `Looks at your ${system} data, and can also change or send things in ${system} as you.${tail}`;
  if (write > 0) return `Can change or send things in ${system} as you.${tail}`;
  if (read > 0 && unknown > 0) {
    return `Looks at ${system} as you, plus ${unknown} Orvia cannot check. Turn those on only if you know you need them.`;
  }
  if (read > 0) return `Looks at ${system} as you. It sees only what your own account can see, and changes nothing.`;
  return `Orvia cannot tell what these ${system} capabilities do. Turn them on only if you know you need them.`;
}

/** One group per system, in the order the systems first appear. */
export function groupBySystem(names: readonly string[], metadata: ReadonlyMap<string, ToolMetadata>): CapabilityGroup[] {
  const bySystem = new Map<string, CapabilityRow[]>();
  for (const name of names) {
    const system = capabilitySystem(name);
    bySystem.set(system, [...(bySystem.get(system) ?? []), capabilityRow(name, metadata.get(name))]);
  }
  return [...bySystem].map(([system, rows]) => {
    const counts = { read: 0, write: 0, unknown: 0 };
    for (const row of rows) if (row.name !== EDITORS_DATA_CAPABILITY) counts[row.capabilityClass] += 1;
    const badge = counts.write > 0 ? "Can write" : counts.unknown > 0 ? "Not verified" : null;
    const countLine =
      system === MODEL_SYSTEM
        ? ""
        : [
            [counts.read, "read"],
            [counts.write, "write"],
            [counts.unknown, "unverified"],
          ]
            .filter(([count]) => count !== 0)
            .map(([count, word]) => `${count} ${word}`)
            .join(" · ");
    return { system, rows, counts, badge, countLine, sentence: groupSentence(system, rows, counts) };
  });
}

/** The consent sheet's sections, in their fixed order, leaving out the empty ones. */
export function consentSections(names: readonly string[], metadata: ReadonlyMap<string, ToolMetadata>): ConsentSection[] {
  return SECTIONS.flatMap(({ section, heading, note }) => {
    const inSection = names.filter((name) => capabilitySection(name, metadata.get(name)) === section);
    return inSection.length === 0 ? [] : [{ section, heading, note, groups: groupBySystem(inSection, metadata) }];
  });
}
