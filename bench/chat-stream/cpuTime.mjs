// CPU time of a set of processes over a span of wall-clock time: /proc/<pid>/stat read every 50 ms
// and interpolated between samples, so each page is charged for the span its latency figures cover
// (the first stamp to the last painted one).
import { readFileSync } from "node:fs";

const SAMPLE_MS = 50;
const MS_PER_TICK = 10; // Linux reports user and system time in 1/100 s

function cpuTicks(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0; // exited
  }
}

function interpolated(samples, time) {
  const after = samples.findIndex(([at]) => at >= time);
  if (after === -1) return samples.at(-1)[1];
  if (after === 0) return samples[0][1];
  const [t0, v0] = samples[after - 1];
  const [t1, v1] = samples[after];
  return v0 + ((v1 - v0) * (time - t0)) / (t1 - t0);
}

// Starts sampling now; `stop(from, to)` ends it and returns the CPU milliseconds spent between the two times.
export function sampleCpuTime(pids) {
  const samples = [];
  const take = () => samples.push([Date.now(), pids.reduce((sum, pid) => sum + cpuTicks(pid), 0)]);
  take();
  const timer = setInterval(take, SAMPLE_MS);
  return {
    stop(from, to) {
      clearInterval(timer);
      take();
      if (!(from < to)) return NaN; // nothing was painted
      return (interpolated(samples, to) - interpolated(samples, from)) * MS_PER_TICK;
    },
  };
}
