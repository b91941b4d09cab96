// The classic script the desktop build's root document runs at the end of its body, before any
// module: it paints the kept snapshot of the thread being opened and keeps the next one when the page
// is left. A script of its own, outside the module graph, because it must run before that graph loads.
import { startRouteSnapshots } from "./routeSnapshots";

startRouteSnapshots(window);
