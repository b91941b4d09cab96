// The connector vocabulary every screen that lists tools shares: display names, logo addresses and
// the drawn badge for systems without one.
export {
  connectorDisplayName,
  connectorInitials,
  connectorMarkUrl,
  isDarkTheme,
  isKnownConnector,
} from "./connectors";
export { ConnectorMark } from "./ConnectorMark";
export { useDarkTheme } from "./useDarkTheme";
