import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ConnectorMark } from "./ConnectorMark";

afterEach(cleanup);

const mark = (connector: string, knownOnly?: boolean) =>
  render(<ConnectorMark connector={connector} gatewayBaseUrl="https://gw.example" className="x-mark" knownOnly={knownOnly} />)
    .container.firstElementChild as HTMLElement;

describe("ConnectorMark", () => {
  it.each([
    ["slack", false, "img"],
    ["acme-crm", false, "img"],
    ["acme-crm", true, "span"],
    ["slack", true, "img"],
    ["../admin", false, "span"],
  ])("%s (known only: %s) is drawn as %s", (connector, knownOnly, tag) => {
    expect(mark(connector, knownOnly).tagName.toLowerCase()).toBe(tag);
  });

  it("falls back to the initials badge when the logo fails to load", () => {
    const image = mark("hubspot", true);
    expect(image.getAttribute("src")).toBe("https://gw.example/assets/connector-hubspot.svg");
    fireEvent.error(image);
    const badge = document.querySelector(".x-mark--initials");
    expect(badge?.textContent).toBe("HU");
  });
});
