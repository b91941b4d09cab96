export { createAlwaysAllowStore, type AlwaysAllowStore } from "./alwaysAllowStore";
export { connectorDisplayName, connectorInitials, connectorMarkUrl, connectorOf, isDarkTheme } from "./connectors";
export type { Capability, ConnectorRule, Effect, Tier, Tool, ToolPermission } from "./types";
