/** One entry of a popup menu: an action, a nested list opened in place, or plain text. */
export type MenuItem = MenuAction | Submenu | MenuNote;

export interface MenuAction {
  kind: "action";
  label: string;
  run(): void;
}

export interface Submenu {
  kind: "submenu";
  label: string;
  items: MenuItem[];
}

export interface MenuNote {
  kind: "note";
  text: string;
}
