// The profile of a returning user of the desktop build, shared by the signed-in benchmarks.
import { launch, until } from "../../tests/e2e/desktop/harness.mjs";

// A returning user: one launch stores the gateway token where the desktop build keeps it (the web
// context's localStorage under XDG_DATA_HOME) and loads the page once signed in, so the profile cache
// is filled as it would be on any later start.
export async function signInProfile(gateway, profile) {
  const oid = await gateway.seedPerson({ displayName: "Bench Person" });
  const token = await gateway.tokenFor(oid);
  const app = await launch(profile);
  try {
    await app.waitForDocument();
    await app.script("localStorage.setItem('orvia_studio_token', arguments[0]); location.reload();", [token]);
    await until(
      "the signed-in profile to be cached",
      () => app.script("return localStorage.getItem('orvia.profile') !== null").catch(() => false),
      { timeout: 30_000 },
    );
  } finally {
    await app.stop();
  }
}
