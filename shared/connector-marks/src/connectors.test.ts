import { describe, expect, it } from "vitest";
import { connectorDisplayName, connectorInitials, connectorMarkUrl } from "./connectors";

describe("connectors", () => {
  it.each([
    ["microsoft", "Microsoft 365", "M3"],
    ["zoom-cx", "Zoom Contact Center", "ZC"],
    ["hubspot", "HubSpot", "HU"],
    ["orvia-gateway", "Orvia Gateway", "OG"],
    ["acme-crm", "acme-crm", "AC"],
    ["constructor", "constructor", "CO"],
  ])("%s is shown as %s with initials %s", (connector, name, initials) => {
    expect(connectorDisplayName(connector)).toBe(name);
    expect(connectorInitials(connector)).toBe(initials);
  });

  it("builds a mark URL only from safe ids, with the dark variant on request", () => {
    expect(connectorMarkUrl("http://127.0.0.1:8787/", "zoom-cx", false)).toBe(
      "http://127.0.0.1:8787/assets/connector-zoom-cx.svg",
    );
    expect(connectorMarkUrl("https://gw.example", "slack", true)).toBe("https://gw.example/assets/connector-slack-dark.svg");
    expect(connectorMarkUrl("https://gw.example", "../admin", false)).toBeNull();
    expect(connectorMarkUrl("https://gw.example", "Slack", false)).toBeNull();
  });
});
