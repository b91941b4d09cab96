/**
 * What the session itself holds the view for, besides the requests the AI SDK starts on its own: a
 * follow of a running turn, the manual retry of the error card, or the live-turn poll.
 */
export type Activity = "idle" | "following" | "retrying" | "polling";
export type ActivityEvent = "follow" | "retry" | "poll";

/**
 * Which activity may start from which. A follow holds the view alone; a retry or a poll that finds
 * the running turn hands over to its follow; a retry takes over from a poll, which then stops.
 */
export const ACTIVITY_TRANSITIONS: Readonly<Record<Activity, Readonly<Partial<Record<ActivityEvent, Activity>>>>> = {
  idle: { follow: "following", retry: "retrying", poll: "polling" },
  following: {},
  retrying: { follow: "following" },
  polling: { follow: "following", retry: "retrying" },
};

/** Identifies one started activity, so that only it can end itself. */
export type ActivityTicket = { readonly activity: Activity };

export class TurnActivity {
  private held: ActivityTicket | null = null;

  get state(): Activity {
    return this.held?.activity ?? "idle";
  }

  /** Starts the activity `event` leads to when the table allows it now; its ticket, or null. */
  start(event: ActivityEvent): ActivityTicket | null {
    const next = ACTIVITY_TRANSITIONS[this.state][event];
    if (next === undefined) return null;
    this.held = { activity: next };
    return this.held;
  }

  /** Whether `ticket`'s activity still holds the view (nothing took over since). */
  holds(ticket: ActivityTicket): boolean {
    return this.held === ticket;
  }

  /** Ends `ticket`'s activity; nothing when another activity has taken over since. */
  end(ticket: ActivityTicket): void {
    if (this.held === ticket) this.held = null;
  }
}
