const KIND_LABELS: Readonly<Record<string, string>> = {
  manual: "Manual",
  chat: "Chat",
  slack: "Slack",
  form: "Form",
};

/** The short form on gallery rows. Schedules show their cron until the schedule presets read it. */
export function shortTriggerLabel(triggerKind: string, scheduleCron: string | null): string {
  if (triggerKind === "schedule") return scheduleCron && scheduleCron.trim() !== "" ? scheduleCron.trim() : "Schedule";
  return Object.hasOwn(KIND_LABELS, triggerKind) ? (KIND_LABELS[triggerKind] as string) : "Manual";
}
