// The processes a measured page runs in, and their proportional set size from /proc/<pid>/smaps_rollup.
import { readFileSync, readlinkSync } from "node:fs";
import { descendantsOf } from "../../tests/e2e/desktop/harness.mjs";

function pssKiB(pid) {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
  } catch {
    return 0; // exited or not ours to read
  }
}

// Chromium rewrites its process title, so the arguments may arrive joined by spaces.
function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ");
  } catch {
    return "";
  }
}

function executable(pid) {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return "";
  }
}

// All renderer processes of the Chromium this node process launched (the page's, and the spare and
// browser-UI ones that both measured pages have alike).
export function chromiumRenderers() {
  const renderers = descendantsOf(process.pid).filter((pid) => / --type=renderer /.test(commandLine(pid)));
  if (renderers.length === 0) throw new Error("no Chromium renderer process found");
  return renderers;
}

// The web process(es) below a desktop app or bare page process; empty while none has started.
export function webProcesses(ancestorPid) {
  return descendantsOf(ancestorPid).filter((pid) => executable(pid).endsWith("WebKitWebProcess"));
}

export function totalPssKiB(pids) {
  return pids.reduce((sum, pid) => sum + pssKiB(pid), 0);
}
