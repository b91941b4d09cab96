#!/usr/bin/env node
// Stands in for the system browser: records the URL it was asked to open and, for a gateway
// sign-in page, plays the browser's part of the loopback callback.
import { appendFileSync } from "node:fs";

const target = process.argv[2] ?? "";
if (process.env.FAKE_BROWSER_LOG) appendFileSync(process.env.FAKE_BROWSER_LOG, `${target}\n`);

const url = URL.canParse(target) ? new URL(target) : null;
const callback = url?.pathname === "/auth/login" ? url.searchParams.get("redirect_uri") : null;
if (callback) {
  // Browsers ask for the favicon first; the listener must survive that.
  await fetch(new URL("/favicon.ico", callback)).catch(() => undefined);
  await fetch(`${callback}?code=abc%2Fdef`);
}
