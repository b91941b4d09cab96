import { APP_DOCK_CORNER_KEY_PREFIX } from "@orvia-studio/page-contract";

export type DockCorner = "tl" | "tr" | "bl" | "br";

export const DEFAULT_CORNER: DockCorner = "tr";
export const CORNERS: readonly DockCorner[] = ["tl", "tr", "bl", "br"];

/** How far inside the page body a dragged menu stays. */
export const DRAG_INSET = 6;

export interface Point {
  left: number;
  top: number;
}

export interface Size {
  width: number;
  height: number;
}

const isCorner = (value: unknown): value is DockCorner => CORNERS.includes(value as DockCorner);

/** The app's stored corner; a value that cannot be read, or is not a corner, counts as absent. */
export function readCorner(storage: Pick<Storage, "getItem"> | null, appId: string): DockCorner {
  try {
    const stored = storage?.getItem(APP_DOCK_CORNER_KEY_PREFIX + appId);
    return isCorner(stored) ? stored : DEFAULT_CORNER;
  } catch {
    return DEFAULT_CORNER;
  }
}

/** Remembers the corner; a full or blocked storage only costs the memory of it. */
export function storeCorner(storage: Pick<Storage, "setItem"> | null, appId: string, corner: DockCorner): void {
  try {
    storage?.setItem(APP_DOCK_CORNER_KEY_PREFIX + appId, corner);
  } catch {
    // The corner is a convenience; the dock still works from the default.
  }
}

const clampAxis = (value: number, extent: number, room: number) =>
  Math.max(DRAG_INSET, Math.min(value, room - extent - DRAG_INSET));

/** The menu's position kept inside the body by the inset; a menu wider than the room sticks to the start. */
export function clampInside(position: Point, menu: Size, body: Size): Point {
  return {
    left: clampAxis(position.left, menu.width, body.width),
    top: clampAxis(position.top, menu.height, body.height),
  };
}

/** The corner of the quadrant holding the menu's centre. */
export function snapCorner(position: Point, menu: Size, body: Size): DockCorner {
  const top = position.top + menu.height / 2 < body.height / 2;
  const left = position.left + menu.width / 2 < body.width / 2;
  return ((top ? "t" : "b") + (left ? "l" : "r")) as DockCorner;
}
