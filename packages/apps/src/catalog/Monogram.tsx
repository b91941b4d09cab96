import { monogram, monogramHue } from "../rules/presentation";

export function Monogram({ appId, name }: { appId: string; name: string }) {
  return (
    <span className="apps-monogram" aria-hidden="true" style={{ background: `hsl(${monogramHue(appId)} 55% 42%)` }}>
      {monogram(name)}
    </span>
  );
}
