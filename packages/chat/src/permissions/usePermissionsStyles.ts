import { useEffect } from "react";
import css from "./permissions.css?inline";

const STYLE_ID = "orvia-chat-permissions-styles";

/** The panel brings its own stylesheet, once per document, so any host that opens it gets the look. */
export function usePermissionsStyles(): void {
  useEffect(() => {
    if (document.getElementById(STYLE_ID)) return;
    const style = document.createElement("style");
    style.id = STYLE_ID;
    style.textContent = css;
    document.head.append(style);
  }, []);
}
