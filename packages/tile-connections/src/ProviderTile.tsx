import { Tile } from "@k4471/bw-design-library/react/tile";
import { logoAddress, type Theme } from "./logo";
import { providerIcon, statusTone, type ConnectionReport } from "./report";

interface ProviderTileProps {
  report: ConnectionReport;
  gatewayBaseUrl: string;
  theme: Theme;
  onOpen: (report: ConnectionReport, opener: HTMLButtonElement) => void;
}

export function ProviderTile({ report, gatewayBaseUrl, theme, onOpen }: ProviderTileProps) {
  const logo = logoAddress(gatewayBaseUrl, report.iconPath, report.name, theme);
  return (
    <button
      type="button"
      className="conn-tile"
      aria-label={report.label}
      disabled={report.comingSoon}
      data-provider={report.name}
      onClick={(event) => onOpen(report, event.currentTarget)}
    >
      <Tile
        label={report.label}
        iconName={providerIcon(report.name)}
        tone={statusTone(report.status)}
        comingSoon={report.comingSoon}
        {...(logo !== undefined ? { logoSrc: logo } : {})}
      />
    </button>
  );
}
