export interface EngagementTrophy {
  month: string;
  display_name: string;
}

export interface EngagementReport {
  ranking_suppressed: boolean;
  rank: number | null;
  percentile: number | null;
  current_streak_days: number;
  longest_streak_days: number;
  active_days_this_month: number;
  distinct_connectors: number;
  cohort_size: number;
  trophy: EngagementTrophy | null;
}

const COUNT_FIELDS = [
  "current_streak_days",
  "longest_streak_days",
  "active_days_this_month",
  "distinct_connectors",
  "cohort_size",
] as const;

const TROPHY_MONTH = /^\d{4}-(0[1-9]|1[0-2])$/;

const isCount = (value: unknown, min: number): boolean =>
  Number.isSafeInteger(value) && (value as number) >= min;

function isTrophy(value: unknown): boolean {
  if (value === null) return true;
  if (typeof value !== "object") return false;
  const { month, display_name } = value as Record<string, unknown>;
  return typeof month === "string" && TROPHY_MONTH.test(month) && typeof display_name === "string";
}

export function isEngagementReport(value: unknown): value is EngagementReport {
  if (typeof value !== "object" || value === null) return false;
  const report = value as Record<string, unknown>;
  const { rank, percentile } = report;
  return (
    typeof report.ranking_suppressed === "boolean" &&
    (rank === null || isCount(rank, 1)) &&
    (percentile === null ||
      (typeof percentile === "number" && Number.isFinite(percentile) && percentile >= 0 && percentile <= 100)) &&
    COUNT_FIELDS.every((field) => isCount(report[field], 0)) &&
    isTrophy(report.trophy)
  );
}
