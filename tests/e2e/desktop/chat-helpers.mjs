// What the desktop chat tests share: the new chat's composer in a signed-in window.
import { until } from "./harness.mjs";

/** The WebDriver element id of the new chat's composer, once the signed-in chat shows it. */
export const newChatComposer = (app) =>
  until(
    "the new chat's composer",
    () =>
      app
        .request("POST", `/session/${app.sessionId}/element`, {
          using: "css selector",
          value: 'textarea[placeholder="Ask a question or describe a task…"]',
        })
        .then((found) => Object.values(found)[0], () => null),
    { timeout: 20_000 },
  );
