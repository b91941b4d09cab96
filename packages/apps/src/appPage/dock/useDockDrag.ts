import { useRef, useState, type PointerEvent } from "react";
import { clampInside, snapCorner, type DockCorner, type Point, type Size } from "./dockCorner";

interface Grab {
  dx: number;
  dy: number;
  menu: HTMLElement;
  /** The element the dock is positioned in: the app page. */
  area: HTMLElement;
  moved: boolean;
}

const areaOf = (menu: HTMLElement) => (menu.offsetParent as HTMLElement | null) ?? document.documentElement;
const areaSize = (area: HTMLElement): Size => ({ width: area.clientWidth, height: area.clientHeight });

/** The menu's box relative to the area it is positioned in. */
function placeIn(menu: HTMLElement, area: HTMLElement): Point & Size {
  const box = menu.getBoundingClientRect();
  const frame = area.getBoundingClientRect();
  return { left: box.left - frame.left, top: box.top - frame.top, width: box.width, height: box.height };
}

/**
 * Dragging the menu by its head: the menu follows the pointer inside the app page, and on release after
 * a move it snaps to the corner of the quadrant holding its centre. Presses on the head's buttons are theirs.
 */
export function useDockDrag(onSnap: (corner: DockCorner) => void) {
  const [position, setPosition] = useState<Point | null>(null);
  const [holding, setHolding] = useState(false);
  const grab = useRef<Grab | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as Element).closest("button")) return;
    const menu = event.currentTarget.closest<HTMLElement>(".apps-dock__menu");
    if (!menu) return;
    const box = menu.getBoundingClientRect();
    grab.current = { dx: event.clientX - box.left, dy: event.clientY - box.top, menu, area: areaOf(menu), moved: false };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    event.preventDefault();
    setHolding(true);
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const held = grab.current;
    if (!held) return;
    held.moved = true;
    const frame = held.area.getBoundingClientRect();
    const wanted = { left: event.clientX - held.dx - frame.left, top: event.clientY - held.dy - frame.top };
    setPosition(clampInside(wanted, held.menu.getBoundingClientRect(), areaSize(held.area)));
  };

  const onPointerUp = (event: PointerEvent<HTMLElement>) => {
    const held = grab.current;
    grab.current = null;
    setHolding(false);
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    if (!held?.moved) return;
    const placed = placeIn(held.menu, held.area);
    setPosition(null);
    onSnap(snapCorner(placed, placed, areaSize(held.area)));
  };

  return {
    position,
    /** The pointer is down on the head: the app's frame must not take the moves that follow. */
    holding,
    dragging: position !== null,
    handlers: { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp },
  };
}
