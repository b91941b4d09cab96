import { vi } from "vitest";
import type { PermissionsClient } from "../usePermissionSettings";
import type { ConnectorRule, Effect, Tool, ToolPermission } from "../types";

/**
 * An in-memory gateway for the panel: a rule write clears the settings beneath it, as the real one
 * does, and `failWrite(n)` makes the n-th write from now fail.
 */
export function fakePermissionsClient(tools: Tool[], permissions: ToolPermission[], rules: ConnectorRule[] = []) {
  const stored = { permissions: new Map(permissions.map((p) => [p.toolName, p])), rules: [...rules] };
  let writesUntilFailure = 0;
  let loadFails = false;

  const write = () => {
    if (writesUntilFailure > 0 && --writesUntilFailure === 0) throw new Error("chat error: 500");
  };
  const read = <T>(value: () => T) => (loadFails ? Promise.reject(new Error("offline")) : Promise.resolve(value()));
  const clearBeneath = (connector: string, capability: string) => {
    const cleared = tools.filter(
      (tool) =>
        tool.connector === connector &&
        (capability === "all" || tool.tier === capability) &&
        stored.permissions.delete(tool.name),
    );
    return cleared.map((tool) => tool.name);
  };
  const withoutRule = (connector: string, capability: string) =>
    stored.rules.filter((rule) => rule.connector !== connector || rule.capability !== capability);

  const client = {
    listTools: vi.fn(() => read(() => tools as unknown[])),
    listToolPermissions: vi.fn(() => read(() => [...stored.permissions.values()] as unknown)),
    listConnectorRules: vi.fn(() => read(() => [...stored.rules] as unknown[])),
    setToolPermission: vi.fn(async (toolName: string, effect: string) => {
      write();
      const permission = { toolName, effect: effect as Effect, expiresAt: null };
      stored.permissions.set(toolName, permission);
      return permission;
    }),
    clearToolPermission: vi.fn(async (toolName: string) => {
      write();
      stored.permissions.delete(toolName);
    }),
    setConnectorRule: vi.fn(async (connector: string, capability: string, effect: string) => {
      write();
      const rule = { connector, capability, effect } as ConnectorRule;
      stored.rules = [...withoutRule(connector, capability), rule];
      return { connectorRule: rule, clearedToolSettings: clearBeneath(connector, capability) };
    }),
    clearConnectorRule: vi.fn(async (connector: string, capability: string) => {
      write();
      stored.rules = withoutRule(connector, capability);
      clearBeneath(connector, capability);
    }),
  } satisfies PermissionsClient;

  return {
    client,
    stored,
    failWrite(n: number) {
      writesUntilFailure = n;
    },
    failLoads(fail: boolean) {
      loadFails = fail;
    },
  };
}
