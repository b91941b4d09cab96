// Every native command and event the page uses, by its bridge name. Only this package names them:
// the rest of the front end calls its typed functions.

export const BEGIN_DESKTOP_LOGIN = "begin_desktop_login";

export const HTTP_FETCH = "http|fetch";
export const HTTP_FETCH_CANCEL = "http|fetch_cancel";

export const OPEN_URL = "opener|open_url";
export const RESTART = "process|restart";
export const APP_VERSION = "app|version";
export const SET_THEME = "window|set_theme";
export const START_DRAGGING = "window|start_dragging";

export const UPDATER_CHECK = "updater|check";
export const UPDATER_DOWNLOAD_AND_INSTALL = "updater|download_and_install";
export const UPDATER_PROGRESS_EVENT = "updater://progress";
export const SETTINGS_MENU_EVENT = "menu:settings";

export const TELEMETRY_DETECT = "telemetry_detect";
export const TELEMETRY_INSTALL = "telemetry_install";
export const TELEMETRY_UNINSTALL = "telemetry_uninstall";
