// Proportional set size of processes, from /proc/<pid>/smaps_rollup.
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
export function chromiumRendererPssKiB() {
  const renderers = descendantsOf(process.pid).filter((pid) => / --type=renderer /.test(commandLine(pid)));
  if (renderers.length === 0) throw new Error("no Chromium renderer process found");
  return renderers.reduce((sum, pid) => sum + pssKiB(pid), 0);
}

// The web process(es) of a desktop app process.
export function webProcessPssKiB(appPid) {
  const web = descendantsOf(appPid).filter((pid) => executable(pid).endsWith("WebKitWebProcess"));
  if (web.length === 0) throw new Error("no WebKitWebProcess below the app");
  return web.reduce((sum, pid) => sum + pssKiB(pid), 0);
}
