export { createAlwaysAllowStore, type AlwaysAllowStore } from "./alwaysAllowStore";
export { connectorDisplayName, connectorInitials, connectorMarkUrl, connectorOf, isDarkTheme } from "./connectors";
export { ToolPermissionsPanel, type ToolPermissionsPanelProps } from "./ToolPermissionsPanel";
export type { Capability, ConnectorRule, Effect, Tier, Tool, ToolPermission } from "./types";
