import { useCallback, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { useChatUi, type ChatUiSettings } from "../view/chatUiContext";
import { APPROVAL_OPTIONS, approvalOption, fullAccessBannerShown, type ApprovalOption } from "./approvalOptions";
import { Icon } from "./icons";
import { useDismissOnOutsidePress } from "./useDismiss";

/** The thread's approval mode: a chip and a menu of the three options. */
export function ApprovalPicker() {
  const settings = useChatUi();
  if (!settings) return null;
  return <ApprovalPickerControl settings={settings} />;
}

function ApprovalPickerControl({ settings }: { settings: ChatUiSettings }) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const questionId = useId();
  const current = approvalOption(settings.approvalLevel);

  const close = useCallback(() => setOpen(false), []);
  useDismissOnOutsidePress(rootRef, open, close);

  useLayoutEffect(() => {
    if (!open) return;
    menuRef.current?.querySelector<HTMLElement>('[aria-checked="true"]')?.focus();
  }, [open]);

  const closeAndRefocus = () => {
    setOpen(false);
    triggerRef.current?.focus();
  };
  const choose = (option: ApprovalOption) => {
    settings.setApprovalLevel(option.value);
    closeAndRefocus();
  };
  const openToolPermissions = settings.openToolPermissions;

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      closeAndRefocus();
      return;
    }
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const items = Array.from(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitemradio"]') ?? []);
    const at = items.indexOf(document.activeElement as HTMLElement);
    const step = event.key === "ArrowDown" ? 1 : -1;
    items[(at + step + items.length) % items.length]?.focus();
  };

  return (
    <div className="ochat-approval-picker" ref={rootRef}>
      <button
        ref={triggerRef}
        type="button"
        className={fullAccessBannerShown(settings) ? "ochat-chip ochat-chip--warning" : "ochat-chip"}
        aria-label={`Action approvals: ${current.title}`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((wasOpen) => !wasOpen)}
      >
        <Icon name={`approval-${current.value}`} />
        <span>{current.chip}</span>
        <Icon name="chevron" className="ochat-chip__chevron" />
      </button>
      {open ? (
        <div
          ref={menuRef}
          className="ochat-popover ochat-approval-picker-menu"
          role="menu"
          aria-label="Action approvals"
          aria-describedby={questionId}
          onKeyDown={onMenuKeyDown}
        >
          <div className="ochat-popover__title">Action approvals</div>
          <p className="ochat-popover__question" id={questionId}>
            When should Orvia pause for your OK in this thread?
          </p>
          {APPROVAL_OPTIONS.map((option) => (
            <button
              key={option.value}
              type="button"
              role="menuitemradio"
              aria-checked={option.value === current.value}
              className={option.warning ? "ochat-approval-choice ochat-approval-choice--warning" : "ochat-approval-choice"}
              onClick={() => choose(option)}
            >
              <Icon name={`approval-${option.value}`} className="ochat-approval-choice__icon" />
              <span className="ochat-approval-choice__text">
                <span className="ochat-approval-choice__title">
                  {option.title}
                  {option.badge ? <span className="ochat-badge">{option.badge}</span> : null}
                </span>
                <span className="ochat-approval-choice__detail">{option.detail}</span>
              </span>
            </button>
          ))}
          <div className="ochat-popover__footer">
            {openToolPermissions ? (
              <button
                type="button"
                className="ochat-link-button"
                onClick={() => {
                  setOpen(false);
                  openToolPermissions();
                }}
              >
                Set this per tool in Tool permissions
              </button>
            ) : (
              <a href="/connections">Set per-tool defaults in Connections</a>
            )}
          </div>
        </div>
      ) : null}
    </div>
  );
}
