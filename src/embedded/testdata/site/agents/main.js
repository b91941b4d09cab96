import "./assets/shared-1a2b.js";
export function mount() { return "agents"; }
