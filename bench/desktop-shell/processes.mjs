// What /proc says about the processes a benchmark starts: when one started and how much memory a
// process tree holds.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, readlinkSync } from "node:fs";

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// Wall-clock time a process started, from its start tick and the system uptime (one tick resolution).
export function startedAtEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const startTicks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  const uptimeSeconds = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptimeSeconds * 1000 - (startTicks * 1000) / ticksPerSecond);
}

function children() {
  const byParent = new Map();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!pid) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      byParent.set(parent, [...(byParent.get(parent) ?? []), pid]);
    } catch {
      // exited while listing
    }
  }
  return byParent;
}

// Proportional set size of a process and all its descendants (the web and network processes).
export function treePssMiB(root) {
  const byParent = children();
  let totalKiB = 0;
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    pending.push(...(byParent.get(pid) ?? []));
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      totalKiB += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // exited or not readable
    }
  }
  return totalKiB / 1024;
}

export function descendantWithExe(ancestor, exe) {
  const byParent = children();
  const pending = [ancestor];
  while (pending.length) {
    const pid = pending.pop();
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === exe) return pid;
    } catch {
      // not ours to read
    }
    pending.push(...(byParent.get(pid) ?? []));
  }
  return 0;
}
