const MENU_MIN_HEIGHT = 160;
const MENU_TOP_GAP = 8;

/** A menu that opens upwards may reach the top of its scrolling ancestor, less a small gap. */
export function menuMaxHeight(menuBottom: number, ancestorTop: number): number {
  return Math.max(MENU_MIN_HEIGHT, menuBottom - ancestorTop - MENU_TOP_GAP);
}

export function nearestScrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll" || overflow === "overlay") return node;
  }
  return null;
}

/** Limits the menu so it stays below the top of the nearest scrolling ancestor (or the viewport). */
export function fitMenuHeight(menu: HTMLElement): void {
  const ancestor = nearestScrollingAncestor(menu);
  const top = ancestor ? ancestor.getBoundingClientRect().top : 0;
  menu.style.maxHeight = `${menuMaxHeight(menu.getBoundingClientRect().bottom, top)}px`;
}
