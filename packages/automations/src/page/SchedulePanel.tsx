import { Button } from "@k4471/bw-design-library/react/button";
import { Select } from "@k4471/bw-design-library/react/select";
import { describeCron } from "@orvia-studio/schedules";
import { useCallback, useEffect, useRef, useState } from "react";
import type { AutomationsClient } from "../client/automationsClient";
import { AutomationsUnauthorizedError } from "../client/errors";
import type { Activation, ScheduleRevision } from "../client/flowTypes";
import { inputsComplete } from "../rules/inputValues";
import { readSchemaFields } from "../rules/schemaFields";

export interface SchedulePanelProps {
  client: AutomationsClient;
  flowId: string;
  latestRevisionId: string | null;
  latestVersion: number | null;
  schedulesOn: boolean;
  onConfirmed: (activation: Activation) => void;
  onUnauthorized: () => void;
}

function valueText(value: unknown): string {
  if (typeof value === "boolean") return value ? "Yes" : "No";
  return typeof value === "string" ? value : JSON.stringify(value);
}

function nextRunText(nextRunAt: string, timezone: string | undefined): string {
  try {
    return new Date(nextRunAt).toLocaleString(undefined, { timeZone: timezone, dateStyle: "medium", timeStyle: "short" });
  } catch {
    return new Date(nextRunAt).toLocaleString();
  }
}

function ScheduleFacts({ cron, timezone, inputs }: { cron: string; timezone: string; inputs: Record<string, unknown> }) {
  return (
    <>
      <p>{describeCron(cron) ?? `Saved custom timing: ${cron}`}</p>
      <p>Time zone: {timezone}</p>
      {Object.keys(inputs).length > 0 && (
        <ul className="oaut-inputs">
          {Object.keys(inputs).map((name) => (
            <li key={name}>
              {name}: {valueText(inputs[name])}
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

export function SchedulePanel({ client, flowId, latestRevisionId, latestVersion, schedulesOn, onConfirmed, onUnauthorized }: SchedulePanelProps) {
  const [activation, setActivation] = useState<Activation | null | undefined>(undefined);
  const [active, setActive] = useState<ScheduleRevision | null | "failed">(null);
  const [review, setReview] = useState<ScheduleRevision | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(true);
  // Answers to an older operation, or after the panel closed, are dropped.
  const operation = useRef(0);
  useEffect(() => () => void (operation.current += 1), []);

  const run = useCallback(
    async (work: (isCurrent: () => boolean) => Promise<void>) => {
      const mine = ++operation.current;
      const isCurrent = () => operation.current === mine;
      setBusy(true);
      setMessage(null);
      try {
        await work(isCurrent);
      } catch (error) {
        if (error instanceof AutomationsUnauthorizedError) return onUnauthorized();
        if (isCurrent()) setMessage(error instanceof Error ? error.message : "The saved schedule could not be read.");
      } finally {
        if (isCurrent()) setBusy(false);
      }
    },
    [onUnauthorized],
  );

  const readActivation = useCallback(
    (isCurrent: () => boolean) =>
      client.getFlowActivation(flowId).then(async (read) => {
        if (!isCurrent()) return read;
        setActivation(read);
        if (read) {
          const revision = await client.getScheduleRevision(flowId, read.activeRevisionId).catch(() => "failed" as const);
          if (isCurrent()) setActive(revision);
        }
        return read;
      }),
    [client, flowId],
  );

  useEffect(() => {
    void run(async (isCurrent) => {
      await readActivation(isCurrent);
    });
  }, [run, readActivation]);

  const enable = (revision: ScheduleRevision) =>
    run(async (isCurrent) => {
      await client.enableFlowSchedule(flowId, revision.id);
      const read = await readActivation(isCurrent);
      if (!isCurrent()) return;
      if (!read || !read.enabled || read.activeRevisionId !== revision.id) {
        return setMessage("Schedule activation could not be confirmed. Reload its status.");
      }
      onConfirmed(read);
    });

  const pause = (revisionId: string) =>
    run(async (isCurrent) => {
      await client.pauseFlowSchedule(flowId);
      const read = await readActivation(isCurrent);
      if (!isCurrent()) return;
      if (!read || read.enabled || read.activeRevisionId !== revisionId) return setMessage("Pausing could not be confirmed. Reload its status.");
      onConfirmed(read);
    });

  const chooseReview = (revisionId: string) =>
    run(async (isCurrent) => {
      setReview(null);
      if (revisionId === "") return;
      const revision = await client.getScheduleRevision(flowId, revisionId);
      if (isCurrent()) setReview(revision);
    });

  const reviewComplete = review !== null && inputsComplete(readSchemaFields(review.inputSchema, 50), review.trigger.inputs);
  return (
    <section className="oaut-schedules" aria-label="Scheduled runs">
      <h2>Scheduled runs</h2>
      {message && <p role="alert">{message}</p>}
      {activation === undefined && busy && <p>Loading schedule status…</p>}
      {activation && (
        <div>
          <p>{activation.enabled ? "Schedule enabled" : "Schedule paused"}</p>
          {active === "failed" ? (
            <p>The saved schedule version could not be loaded. You can still pause future runs.</p>
          ) : (
            active && <p>Active published version {active.version}</p>
          )}
          {active && active !== "failed" && latestRevisionId !== null && latestRevisionId !== activation.activeRevisionId && (
            <p>
              Published version {latestVersion} is newer. Your active schedule still uses version {active.version}.
            </p>
          )}
          {activation.cron !== undefined && (
            <ScheduleFacts cron={activation.cron} timezone={activation.timezone ?? "UTC"} inputs={activation.inputs ?? {}} />
          )}
          {activation.enabled && <p>Next run: {nextRunText(activation.nextRunAt, activation.timezone)}</p>}
          <p>Runs already in progress will keep going.</p>
          {activation.enabled && (
            <Button variant="secondary" disabled={busy} onClick={() => void pause(activation.activeRevisionId)}>
              Pause future runs
            </Button>
          )}
        </div>
      )}
      <Button variant="ghost" disabled={busy} onClick={() => void run(async (isCurrent) => void (await readActivation(isCurrent)))}>
        Reload schedule status
      </Button>
      {schedulesOn && latestRevisionId !== null && (
        <section aria-label="Review published schedule">
          <h3>Review published schedule</h3>
          <Select
            label="Published version"
            value={review?.id ?? ""}
            disabled={busy}
            options={[{ value: "", label: "Choose a version" }, { value: latestRevisionId, label: `Version ${latestVersion}` }]}
            onChange={(id) => void chooseReview(id)}
          />
          {review && (
            <div>
              <p>Version {review.version}</p>
              <ScheduleFacts cron={review.trigger.cron} timezone={review.trigger.timezone} inputs={review.trigger.inputs} />
              {!reviewComplete && (
                <p>
                  Save and publish complete schedule inputs before enabling this version. Update the private draft; ask Kestrune
                  for help with advanced inputs.
                </p>
              )}
              <Button disabled={busy || !reviewComplete} onClick={() => void enable(review)}>
                Enable this version
              </Button>
            </div>
          )}
        </section>
      )}
    </section>
  );
}
