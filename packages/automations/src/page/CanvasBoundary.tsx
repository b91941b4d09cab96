import { Component, type ReactNode } from "react";

interface CanvasBoundaryState {
  failed: boolean;
}

/** A canvas that cannot load or draw leaves the rest of the editor, and the step list, usable. */
export class CanvasBoundary extends Component<{ children: ReactNode }, CanvasBoundaryState> {
  override state: CanvasBoundaryState = { failed: false };

  static getDerivedStateFromError(): CanvasBoundaryState {
    return { failed: true };
  }

  override render() {
    if (this.state.failed) return <p role="alert">The canvas could not be loaded. Choose Step list to keep editing.</p>;
    return this.props.children;
  }
}
