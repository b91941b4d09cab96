// What /proc says about the processes a benchmark starts: when one started and how much memory a
// process tree holds.
import { execFileSync } from "node:child_process";
import { closeSync, openSync, readFileSync, readSync, readdirSync, readlinkSync } from "node:fs";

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

function treePids(root) {
  const byParent = children();
  const pids = [];
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    pids.push(pid);
    pending.push(...(byParent.get(pid) ?? []));
  }
  return pids;
}

// Proportional set size of a process and all its descendants (the web and network processes). A page
// shared with a process outside the tree counts in part only, so the figure falls whenever another
// program on the machine maps the same library files (another Chromium, another WebKit app).
export function treePssMiB(root) {
  let totalKiB = 0;
  for (const pid of treePids(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      totalKiB += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // exited or not readable
    }
  }
  return totalKiB / 1024;
}

const pageBytes = 4096;
const pfnMask = (1n << 55n) - 1n;

// The tree's resident memory with each physical page counted once, in full, whoever else maps it: the
// PSS the tree would have with nothing else on the machine sharing its pages. Unlike PSS it does not
// move with what other programs run. `counts(path)` leaves out the pages of the mapped files it
// refuses (anonymous memory always counts). Reads page frame numbers from /proc/<pid>/pagemap (needs
// CAP_SYS_ADMIN), only over the mappings smaps shows resident.
export function treeResidentAloneMiB(root, counts = () => true) {
  const frames = new Set();
  for (const pid of treePids(root)) {
    let pagemap;
    try {
      const ranges = residentRanges(readFileSync(`/proc/${pid}/smaps`, "utf8")).filter(
        ({ path }) => !path.startsWith("/") || counts(path),
      );
      pagemap = openSync(`/proc/${pid}/pagemap`, "r");
      for (const { firstPage, pages } of ranges) {
        const entries = Buffer.alloc(pages * 8);
        const read = readSync(pagemap, entries, 0, entries.length, firstPage * 8);
        for (let offset = 0; offset + 8 <= read; offset += 8) {
          const entry = entries.readBigUInt64LE(offset);
          if (entry >> 63n) frames.add(Number(entry & pfnMask));
        }
      }
    } catch {
      // exited or not readable
    } finally {
      if (pagemap !== undefined) closeSync(pagemap);
    }
  }
  // Without CAP_SYS_ADMIN the kernel shows every frame number as zero.
  if (frames.has(0)) throw new Error("page frame numbers are hidden: measure as root (CAP_SYS_ADMIN)");
  return (frames.size * pageBytes) / (1024 * 1024);
}

// The address ranges (in pages) and mapped paths of a process's mappings that have resident pages.
function residentRanges(smaps) {
  const ranges = [];
  let mapping;
  for (const line of smaps.split("\n")) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      const [start, end] = [Number.parseInt(header[1], 16), Number.parseInt(header[2], 16)];
      mapping = { firstPage: start / pageBytes, pages: (end - start) / pageBytes, path: header[3] };
    } else if (mapping && line.startsWith("Rss:")) {
      if (!/^Rss:\s+0 kB/.test(line)) ranges.push(mapping);
      mapping = undefined;
    }
  }
  return ranges;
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
