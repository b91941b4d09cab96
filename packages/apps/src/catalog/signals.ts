import type { AppSummary } from "../client/appSummary";

export type SignalFields = Pick<AppSummary, "youSignalled" | "notForMe" | "usesCount">;

const moved = (count: number | null, by: number) => (count === null ? null : Math.max(0, count + by));

/** "I use this" flipped: turning it on also takes back "not for me". */
export function toggledUse(app: SignalFields): SignalFields {
  const on = !app.youSignalled;
  return { youSignalled: on, notForMe: on ? false : app.notForMe, usesCount: moved(app.usesCount, on ? 1 : -1) };
}

/** "Not for me" flipped: turning it on also takes back a recorded use. */
export function toggledNotForMe(app: SignalFields): SignalFields {
  const on = !app.notForMe;
  if (on && app.youSignalled) return { youSignalled: false, notForMe: true, usesCount: moved(app.usesCount, -1) };
  return { ...pickSignals(app), notForMe: on };
}

export const pickSignals = (app: SignalFields): SignalFields => ({
  youSignalled: app.youSignalled,
  notForMe: app.notForMe,
  usesCount: app.usesCount,
});
