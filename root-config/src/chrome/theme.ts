export type ThemePreference = "light" | "dark" | "system";
export type ResolvedTheme = "light" | "dark";

export const THEME_KEY = "orvia.theme";

export function readThemePreference(value: string | null): ThemePreference {
  return value === "light" || value === "dark" || value === "system" ? value : "system";
}

export function resolveTheme(preference: ThemePreference, prefersDark: boolean): ResolvedTheme {
  if (preference === "system") return prefersDark ? "dark" : "light";
  return preference;
}

// Same effect as the pre-paint script, so explicit and system-resolved dark render identically.
export function applyTheme(root: HTMLElement, theme: ResolvedTheme): void {
  root.setAttribute("data-theme", theme);
  root.style.colorScheme = theme;
}

export function markThemeControl(doc: Document, preference: ThemePreference): void {
  for (const option of doc.querySelectorAll<HTMLElement>("[data-theme-option]")) {
    const active = option.dataset.themeOption === preference;
    option.classList.toggle("is-active", active);
    option.setAttribute("aria-pressed", String(active));
  }
}
