import { gatewayRefusal, GatewayRequestError, readJsonOrNull } from "@orvia-studio/sdk";
import { ApprovalNotReadyError, ApprovalRetryStoppedError, chatErrorText } from "./errors";
import { member, stringField } from "./records";

/** Waits between attempts while the gateway is still saving the step that asked. */
export const APPROVAL_RETRY_DELAYS_MS: readonly number[] = [250, 500, 1000, 2000, 3000, 3000];

export interface ApprovalRetryHooks {
  /** Asked before every attempt; false ends with ApprovalRetryStoppedError (the view went away). */
  shouldContinue?: () => boolean;
  /** Told each time the gateway answers "not ready". */
  onNotReady?: () => void;
  /** Overrides the client's delays; an empty list means a single attempt. */
  retryDelaysMs?: readonly number[];
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function postWithNotReadyRetry(
  post: () => Promise<Response>,
  delaysMs: readonly number[],
  hooks: ApprovalRetryHooks,
): Promise<void> {
  for (let attempt = 0; ; attempt++) {
    if (hooks.shouldContinue && !hooks.shouldContinue()) throw new ApprovalRetryStoppedError();
    const response = await post();
    if (response.ok) return;
    if (response.status !== 409) throw await gatewayRefusal(response, chatErrorText);
    const body = await readJsonOrNull(response);
    if (stringField(body, "code") !== "approval_not_ready" || member(body, "retryable") === false) {
      throw new GatewayRequestError(stringField(body, "error") || chatErrorText(409), 409, stringField(body, "code"));
    }
    hooks.onNotReady?.();
    const delay = delaysMs[attempt];
    if (delay === undefined) throw new ApprovalNotReadyError();
    await wait(delay);
  }
}
