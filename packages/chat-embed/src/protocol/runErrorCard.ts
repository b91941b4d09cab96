import type { LastRequest } from "./turnSession";

export interface RunErrorText {
  title: string;
  detail: string;
}

/** The texts of the card shown under an assistant message whose request failed. */
export function runErrorText(last: LastRequest): RunErrorText {
  if (last.kind === "continuation" || last.turnCutOff) {
    return {
      title: "The response was interrupted.",
      detail: "Orvia may have finished some of this work. Retry to load what was saved or continue where it stopped.",
    };
  }
  if (last.signedOut) {
    return { title: "You were signed out.", detail: "Your session ended before this was sent. Sign in again, then retry." };
  }
  if (!last.sent) return { title: "Your message was not sent.", detail: "Retry to send it." };
  return {
    title: "The response was interrupted.",
    detail: "Orvia may have received your message and saved some of this work. Retry sends your message again.",
  };
}
