import type { ReactNode } from "react";

interface MenuRowsProps {
  canEdit: boolean;
  isOwner: boolean;
  versionCount: number;
  /** The permissions row, when the app asks for anything. */
  permissions: { summary: string; open(): void } | null;
  /** Why the app cannot be removed yet, or null. */
  removalBlock: string | null;
  /** The remove confirmation, shown in place of its row while open. */
  removeConfirm: ReactNode | null;
  onDetails(): void;
  onVersions(): void;
  onEditInChat(): void;
  onRemove(): void;
  onHide(): void;
}

/** The dock menu's rows, in their fixed order; rows the caller may not use are left out. */
export function MenuRows(props: MenuRowsProps) {
  const { canEdit, isOwner, permissions, removalBlock, removeConfirm } = props;
  return (
    <ul className="apps-dock__rows">
      {canEdit ? (
        <li>
          <button type="button" onClick={props.onDetails}>
            Edit details
          </button>
        </li>
      ) : null}
      <li>
        <button type="button" onClick={props.onVersions}>
          Versions <span className="apps-dock__badge">{props.versionCount}</span>
        </button>
      </li>
      {canEdit ? (
        <li>
          <button type="button" onClick={props.onEditInChat}>
            Edit in chat
          </button>
        </li>
      ) : null}
      {permissions ? (
        <li>
          <button type="button" onClick={permissions.open}>
            App permissions <span className="apps-hint">{permissions.summary}</span>
          </button>
        </li>
      ) : null}
      {isOwner ? (
        <li>
          {removeConfirm ?? (
            <button type="button" aria-disabled={removalBlock !== null} onClick={() => removalBlock === null && props.onRemove()}>
              Remove app
              {removalBlock === null ? null : (
                <>
                  <span className="apps-dock__hint-tag">shared</span>
                  <span className="apps-hint">{removalBlock}</span>
                </>
              )}
            </button>
          )}
        </li>
      ) : null}
      <li>
        <button type="button" onClick={props.onHide}>
          Hide the control <kbd>⌘.</kbd>
        </button>
      </li>
    </ul>
  );
}
