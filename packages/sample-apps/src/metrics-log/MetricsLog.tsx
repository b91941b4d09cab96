import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import { FeatureForm } from "../hosting/FeatureForm";
import type { AppClients } from "../hosting/clients";
import { DATE_KEY_PATTERN, localDateKey } from "../hosting/localDate";
import { toolUnavailable, useGatewayFeature } from "../hosting/useGatewayFeature";
import { useCollection } from "../hosting/useCollection";

interface Reading {
  value: number;
}

const SHOWN = 14;
const COUNTER_TOOL = "counter_get";

function counterValue(result: unknown): number {
  const value = typeof result === "object" && result !== null ? (result as { value?: unknown }).value : undefined;
  if (typeof value !== "number" || !Number.isFinite(value)) throw new Error("The counter gave no number.");
  return value;
}

function readReading(value: unknown): Reading | null {
  if (typeof value !== "object" || value === null) return null;
  const reading = (value as Record<string, unknown>).value;
  return typeof reading === "number" && Number.isFinite(reading) ? { value: reading } : null;
}

export function MetricsLog({ clients }: { clients: AppClients }) {
  const readings = useCollection(clients.storage, "readings", readReading);
  const [day, setDay] = useState(localDateKey());
  const [amount, setAmount] = useState("");
  const [formError, setFormError] = useState<string | null>(null);
  const [counter, setCounter] = useState("");
  const counterRead = useGatewayFeature(toolUnavailable);
  const shown = readings.items.filter((item) => DATE_KEY_PATTERN.test(item.key)).slice(-SHOWN);
  const peak = Math.max(1, ...shown.map((item) => Math.abs(item.value.value)));

  // Fills the value from a gateway counter the team already keeps, instead of looking it up by hand.
  async function readCounter() {
    const name = counter.trim();
    const value = await counterRead.run(async () => counterValue(await clients.gateway.invokeTool(COUNTER_TOOL, { name })));
    if (value !== null) setAmount(String(value));
  }

  async function record(event: FormEvent) {
    event.preventDefault();
    const value = Number(amount);
    if (!DATE_KEY_PATTERN.test(day) || amount.trim() === "" || !Number.isFinite(value)) {
      setFormError("Pick a day and enter a number.");
      return;
    }
    setFormError(null);
    // Clear at once so the next reading can be typed while this one saves; give it back on failure.
    setAmount("");
    if (await readings.save(day, { value })) {
      void clients.gateway.trackAction("reading_recorded");
    } else {
      setAmount((current) => (current === "" ? amount : current));
    }
  }

  return (
    <AppFrame
      title="Metrics Log"
      summary="One number a day (deploys, tickets closed, build minutes) and how it trends."
      status={readings.status}
      error={readings.error}
      auth={clients.auth}
      signedOut={counterRead.signedOut}
    >
      <form className="sa-app__form" onSubmit={(event) => void record(event)}>
        <label className="ml-field">
          <span>Day</span>
          <input className="ml-date" type="date" value={day} onChange={(event) => setDay(event.currentTarget.value)} />
        </label>
        <Input label="Value" inputMode="decimal" value={amount} onInput={(event) => setAmount(event.detail.value)} />
        <Button type="submit">Record</Button>
      </form>
      {formError !== null && <p className="sa-app__error">{formError}</p>}
      <FeatureForm
        feature={counterRead}
        label="Counter"
        value={counter}
        onChange={setCounter}
        onSubmit={() => void readCounter()}
        submitLabel="Use counter value"
        busyLabel="Reading…"
        unavailable="Counters are not available here; enter the number yourself."
      />
      {shown.length === 0 ? (
        <p className="sa-app__empty">No readings yet.</p>
      ) : (
        <ol className="ml-chart" aria-label={`Last ${shown.length} readings`}>
          {shown.map(({ key, value }) => (
            <li key={key} className="ml-bar" title={`${key}: ${value.value}`} aria-label={`${key}: ${value.value}`}>
              <span className="ml-bar__fill" style={{ height: `${(Math.abs(value.value) / peak) * 100}%` }} />
              <span className="ml-bar__label">{key.slice(5)}</span>
            </li>
          ))}
        </ol>
      )}
    </AppFrame>
  );
}
