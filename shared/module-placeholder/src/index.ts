export interface Lifecycles {
  bootstrap(): Promise<void>;
  mount(): Promise<void>;
  unmount(): Promise<void>;
}

// Stand-in lifecycles for a section that has not been built yet: one line in the mount point, removed on unmount.
export function createPlaceholderModule(section: string, mountPointId = "studio-root"): Lifecycles {
  let line: HTMLElement | null = null;
  return {
    async bootstrap() {},
    async mount() {
      const container = document.getElementById(mountPointId);
      if (!container) return;
      line = document.createElement("p");
      line.className = "bw-placeholder";
      line.textContent = `${section} is not available yet.`;
      container.append(line);
    },
    async unmount() {
      line?.remove();
      line = null;
    },
  };
}
