import { useState } from "react";
import { Spinner } from "./icons";
import { useSecondTicker } from "./useSecondTicker";
import { workingText } from "./workingIndicator";

/** Says how long the turn has gone without visible progress; `activity` changes whenever it progresses. */
export function WorkingIndicator({ activity }: { activity: string }) {
  const [since, setSince] = useState(() => ({ activity, at: Date.now() }));
  if (since.activity !== activity) setSince({ activity, at: Date.now() });
  const now = useSecondTicker(true);
  return (
    <div className="ochat-working" role="status">
      <Spinner />
      <span>{workingText(Math.max(0, now - since.at))}</span>
    </div>
  );
}
