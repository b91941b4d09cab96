import { useRef, useState, type PointerEvent } from "react";
import { clampInside, snapCorner, type DockCorner, type Point } from "./dockCorner";

const viewport = () => ({ width: document.documentElement.clientWidth, height: document.documentElement.clientHeight });

/**
 * Dragging the menu by its head: the menu follows the pointer inside the body, and on release after a
 * move it snaps to the corner of the quadrant holding its centre. Presses on the head's buttons are theirs.
 */
export function useDockDrag(onSnap: (corner: DockCorner) => void) {
  const [position, setPosition] = useState<Point | null>(null);
  const grab = useRef<{ dx: number; dy: number; menu: HTMLElement; moved: boolean } | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as Element).closest("button")) return;
    const menu = event.currentTarget.closest<HTMLElement>(".apps-dock__menu");
    if (!menu) return;
    const box = menu.getBoundingClientRect();
    grab.current = { dx: event.clientX - box.left, dy: event.clientY - box.top, menu, moved: false };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    event.preventDefault();
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const held = grab.current;
    if (!held) return;
    held.moved = true;
    const box = held.menu.getBoundingClientRect();
    setPosition(clampInside({ left: event.clientX - held.dx, top: event.clientY - held.dy }, box, viewport()));
  };

  const onPointerUp = (event: PointerEvent<HTMLElement>) => {
    const held = grab.current;
    grab.current = null;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    if (!held?.moved) return;
    const box = held.menu.getBoundingClientRect();
    setPosition(null);
    onSnap(snapCorner({ left: box.left, top: box.top }, box, viewport()));
  };

  return { position, dragging: position !== null, handlers: { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp } };
}
