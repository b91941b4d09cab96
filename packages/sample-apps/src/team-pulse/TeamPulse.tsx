import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState } from "react";
import { AppFrame } from "../hosting/AppFrame";
import { FeatureNotes } from "../hosting/FeatureForm";
import type { AppClients } from "../hosting/clients";
import { DATE_KEY_PATTERN, localDateKey } from "../hosting/localDate";
import { answerText } from "../hosting/modelAnswer";
import { modelUnavailable, useGatewayFeature } from "../hosting/useGatewayFeature";
import { useCollection, type StoredItem } from "../hosting/useCollection";

interface CheckIn {
  score: number;
  note: string;
}

const SCORES = [1, 2, 3, 4, 5];
const RECENT = 7;

function readCheckIn(value: unknown): CheckIn | null {
  if (typeof value !== "object" || value === null) return null;
  const { score, note } = value as Record<string, unknown>;
  if (typeof score !== "number" || !SCORES.includes(score)) return null;
  return { score, note: typeof note === "string" ? note : "" };
}

function weekLines(recent: StoredItem<CheckIn>[]): string {
  return recent.map(({ key, value }) => `${key}: ${value.score} of 5${value.note === "" ? "" : ", " + value.note}`).join("\n");
}

export function TeamPulse({ clients }: { clients: AppClients }) {
  const checkIns = useCollection(clients.storage, "checkins", readCheckIn);
  const summary = useGatewayFeature(modelUnavailable);
  const [summaryText, setSummaryText] = useState<string | null>(null);
  const today = localDateKey();
  const saved = checkIns.items.find((item) => item.key === today)?.value;
  const [score, setScore] = useState<number | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const chosen = score ?? saved?.score ?? null;
  const recent = checkIns.items.filter((item) => DATE_KEY_PATTERN.test(item.key)).slice(-RECENT);
  const average = recent.length === 0 ? null : recent.reduce((sum, item) => sum + item.value.score, 0) / recent.length;

  async function submit() {
    if (chosen === null) return;
    if (await checkIns.save(today, { score: chosen, note: note ?? saved?.note ?? "" })) {
      setScore(null);
      setNote(null);
      void clients.gateway.trackAction("checkin_submitted");
    }
  }

  async function summarise() {
    const text = await summary.run(async () =>
      answerText(
        await clients.llm.complete({
          system: "You summarise a person's daily check-ins (a score from 1 to 5 and a note) in two sentences.",
          messages: [{ role: "user", content: "Summarise how my week went.\n" + weekLines(recent) }],
          maxTokens: 120,
        }),
      ),
    );
    if (text !== null) setSummaryText(text);
  }

  return (
    <AppFrame
      title="Team Pulse"
      summary="A one-click daily check-in on how the work is going."
      status={checkIns.status}
      error={checkIns.error}
      auth={clients.auth}
      signedOut={summary.signedOut}
    >
      <div className="tp-scores" role="group" aria-label="Today's score">
        {SCORES.map((value) => (
          <Button key={value} variant={chosen === value ? "primary" : "secondary"} aria-pressed={chosen === value} onClick={() => setScore(value)}>
            {value}
          </Button>
        ))}
      </div>
      <div className="sa-app__form">
        <Input label="Note" value={note ?? saved?.note ?? ""} onInput={(event) => setNote(event.detail.value)} />
        <Button disabled={chosen === null} onClick={() => void submit()}>
          {saved ? "Update check-in" : "Save check-in"}
        </Button>
      </div>
      {average === null ? (
        <p className="sa-app__empty">No check-ins yet.</p>
      ) : (
        <label className="tp-gauge">
          <span>
            {recent.length === 1 ? "Your first check-in" : `Average of the last ${recent.length} check-ins`}:{" "}
            {average.toFixed(1)}
          </span>
          <meter min={1} max={5} low={2.5} high={3.5} optimum={5} value={average} />
        </label>
      )}
      <div className="tp-summary">
        <Button
          variant="secondary"
          disabled={recent.length === 0 || summary.state !== "ready"}
          onClick={() => void summarise()}
        >
          {summary.state === "busy" ? "Summarising…" : "Summarise my week"}
        </Button>
        <FeatureNotes feature={summary} unavailable="Summaries are not available right now; your check-ins still save." />
        {summaryText !== null && summary.state !== "unavailable" && <p className="tp-summary__text">{summaryText}</p>}
      </div>
    </AppFrame>
  );
}
