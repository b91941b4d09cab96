// Turns the two measured pages of an engine into the printed table.
const KiB_PER_MiB = 1024;

function percentile(values, p) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const number = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : "n/a");

const CPU_ROW = "renderer/web process CPU streaming (ms)";

function longTaskCell(page) {
  return page.longTasksReported ? String(page.longTasks) : "not reported";
}

export function engineRows(long, reference, messages) {
  const perMessageKiB = (long.pssKiB - reference.pssKiB) / messages;
  return [
    ["chunk → painted frame p50 (ms)", number(percentile(long.latencies, 50)), number(percentile(reference.latencies, 50)), ""],
    ["chunk → painted frame p95 (ms)", number(percentile(long.latencies, 95)), number(percentile(reference.latencies, 95)), "≤ 50"],
    ["chunk → painted frame max (ms)", number(Math.max(...long.latencies)), number(Math.max(...reference.latencies)), ""],
    ["long tasks > 50 ms while streaming", longTaskCell(long), longTaskCell(reference), ""],
    ["renderer/web process PSS (MiB)", number(long.pssKiB / KiB_PER_MiB), number(reference.pssKiB / KiB_PER_MiB), ""],
    ["PSS per rendered message (KiB)", number(perMessageKiB, 2), "", ""],
    ["thread open → transcript shown (ms)", String(long.shownMs), String(reference.shownMs), ""],
    ["chunks shown / sent", `${long.chunksSeen}/${long.chunksSent}`, `${reference.chunksSeen}/${reference.chunksSent}`, ""],
    ["mutation observer root", long.observed, reference.observed, ""],
    ["probe's own time in its observer (ms)", number(long.probeMs), number(reference.probeMs), ""],
    [CPU_ROW, number(long.cpuMs, 0), number(reference.cpuMs, 0), ""],
  ];
}

export function floorRows(page) {
  return [
    ["chunk → painted frame p50 (ms)", number(percentile(page.latencies, 50)), "", ""],
    ["chunk → painted frame p95 (ms)", number(percentile(page.latencies, 95)), "", "≤ 50"],
    ["chunk → painted frame max (ms)", number(Math.max(...page.latencies)), "", ""],
    ["chunks shown / sent", `${page.chunksSeen}/${page.chunksSent}`, "", ""],
    [CPU_ROW, number(page.cpuMs, 0), "", ""],
  ];
}

export function printTable(title, columns, rows) {
  const widths = [40, 18, 24, 8];
  const line = (cells) => cells.map((cell, i) => (i === 0 ? cell.padEnd(widths[i]) : cell.padStart(widths[i]))).join("");
  console.log(`\n${title}`);
  console.log(line(["figure", ...columns]));
  for (const row of rows) console.log(line(row));
}
