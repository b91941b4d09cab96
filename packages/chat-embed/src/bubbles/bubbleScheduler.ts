export const RISE_MS = 14000;
export const FOCUS_RETRY_MS = 1000;
export const REPEAT_MIN_MS = 300000;
export const REPEAT_MAX_MS = 600000;

type TimerId = ReturnType<typeof setTimeout>;

export interface SchedulerClock {
  now(): number;
  setTimeout(run: () => void, ms: number): TimerId;
  clearTimeout(id: TimerId): void;
}

export interface SchedulerEnvironment {
  clock: SchedulerClock;
  random(): number;
  /** Whether the document is visible; the repeat wait only counts while it is. */
  isVisible(): boolean;
  /** Whether the bubble holds keyboard focus; it stays up while it does. */
  hasFocus(): boolean;
  /** Makes the bubble visible, starting its rise at `left` percent of the width. */
  show(left: number): void;
  hide(): void;
  /** The invitation bubble (nothing waiting) was shown; reported once per mount. */
  ambientShown(): void;
}

export const systemClock: SchedulerClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (id) => clearTimeout(id),
};

/** A start between 58 % and 88 % of the width, to one decimal. */
export function riseStart(random: () => number): number {
  return Math.round((58 + random() * 30) * 10) / 10;
}

/** A countdown that can be paused and resumed with the time it has left. */
class Countdown {
  private timer: TimerId | null = null;
  private startedAt = 0;
  private remaining: number | null = null;

  constructor(
    private readonly clock: SchedulerClock,
    private readonly done: () => void,
  ) {}

  start(ms: number): void {
    this.cancel();
    this.remaining = ms;
  }

  resume(): void {
    if (this.remaining === null || this.timer !== null) return;
    this.startedAt = this.clock.now();
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      this.remaining = null;
      this.done();
    }, this.remaining);
  }

  pause(): void {
    if (this.timer === null || this.remaining === null) return;
    this.clock.clearTimeout(this.timer);
    this.timer = null;
    this.remaining = Math.max(0, this.remaining - (this.clock.now() - this.startedAt));
  }

  cancel(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
    this.remaining = null;
  }
}

/**
 * When the bubble rises. A waiting note shows it at once and again 5 to 10 visible minutes after
 * each rise; otherwise an allowed invitation shows it once. Timers pause while disabled.
 */
export class BubbleScheduler {
  private readonly rise: Countdown;
  private readonly wait: Countdown;
  private repeating = false;
  private ambientShown = false;
  private enabled = true;
  private pendingState: { waiting: boolean; ambientAllowed: boolean } | null = null;

  constructor(private readonly env: SchedulerEnvironment) {
    this.rise = new Countdown(env.clock, () => this.tryHide());
    this.wait = new Countdown(env.clock, () => this.show());
  }

  /** Takes the mount's one state read; it applies now, or once the scheduler is enabled. */
  begin(state: { waiting: boolean; ambientAllowed: boolean }): void {
    this.pendingState = state;
    if (this.enabled) this.applyState();
  }

  show(): void {
    if (!this.enabled) return;
    this.wait.cancel();
    this.env.show(riseStart(this.env.random));
    this.rise.start(RISE_MS);
    this.rise.resume();
  }

  stopRepeating(): void {
    this.repeating = false;
    this.wait.cancel();
  }

  visibilityChanged(): void {
    if (this.env.isVisible()) {
      if (this.enabled) this.wait.resume();
    } else {
      this.wait.pause();
    }
  }

  setEnabled(enabled: boolean): void {
    this.enabled = enabled;
    if (!enabled) {
      this.rise.pause();
      this.wait.pause();
      return;
    }
    this.rise.resume();
    if (this.env.isVisible()) this.wait.resume();
    this.applyState();
  }

  dispose(): void {
    this.rise.cancel();
    this.wait.cancel();
  }

  private applyState(): void {
    const state = this.pendingState;
    this.pendingState = null;
    if (!state) return;
    if (state.waiting) {
      this.repeating = true;
      this.show();
    } else if (state.ambientAllowed && !this.ambientShown) {
      this.ambientShown = true;
      this.show();
      this.env.ambientShown();
    }
  }

  private tryHide(): void {
    if (this.env.hasFocus()) {
      this.rise.start(FOCUS_RETRY_MS);
      this.rise.resume();
      return;
    }
    this.env.hide();
    if (!this.repeating) return;
    this.wait.start(REPEAT_MIN_MS + Math.floor(this.env.random() * (REPEAT_MAX_MS - REPEAT_MIN_MS + 1)));
    if (this.env.isVisible()) this.wait.resume();
  }
}
