import { useEffect, useRef, type KeyboardEvent } from "react";

export const MAX_THREAD_TITLE_LENGTH = 300;

export interface ThreadTitleEditorProps {
  initialTitle: string;
  /**
   * Called once per edit: `title` is the trimmed text to save, or null for nothing to save;
   * `byKeyboard` says the edit ended with Enter or Escape rather than by leaving the field.
   */
  onFinish(title: string | null, byKeyboard: boolean): void;
}

export function ThreadTitleEditor({ initialTitle, onFinish }: ThreadTitleEditorProps) {
  const fieldRef = useRef<HTMLInputElement>(null);
  // Enter removes the field, which may also blur it: only the first of the two counts.
  const finished = useRef(false);

  useEffect(() => {
    fieldRef.current?.focus();
    fieldRef.current?.select();
  }, []);

  const finish = (save: boolean, byKeyboard: boolean) => {
    if (finished.current) return;
    finished.current = true;
    const text = fieldRef.current?.value.trim() ?? "";
    onFinish(save && text !== "" ? text : null, byKeyboard);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key !== "Enter" && event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    finish(event.key === "Enter", true);
  };

  return (
    <input
      ref={fieldRef}
      type="text"
      className="ochat-history__title-field"
      aria-label="Thread name"
      maxLength={MAX_THREAD_TITLE_LENGTH}
      defaultValue={initialTitle}
      onKeyDown={onKeyDown}
      onBlur={() => finish(true, false)}
    />
  );
}
