#!/usr/bin/env node
// Stands in for the system browser during a real gateway sign-in: opens the gateway's dev sign-in
// page, submits its form for the person SIGN_IN_OID and follows the redirect to the app's
// loopback callback, as a person clicking their name would.
import { appendFileSync } from "node:fs";

const target = process.argv[2] ?? "";
if (process.env.FAKE_BROWSER_LOG) appendFileSync(process.env.FAKE_BROWSER_LOG, `${target}\n`);

const page = await fetch(target);
const html = await page.text();
const redirectUri = /name="redirect_uri" value="([^"]*)"/.exec(html)?.[1]?.replaceAll("&amp;", "&");
if (!page.ok || !redirectUri) throw new Error(`no sign-in form at ${target}: ${page.status}`);

const submitted = await fetch(new URL("/auth/login", target), {
  method: "POST",
  headers: { "Content-Type": "application/x-www-form-urlencoded" },
  body: new URLSearchParams({ redirect_uri: redirectUri, oid: process.env.SIGN_IN_OID ?? "" }),
  redirect: "manual",
});
const callback = submitted.headers.get("location");
if (submitted.status !== 303 || !callback) throw new Error(`sign-in was refused: ${submitted.status}`);
await fetch(callback);
