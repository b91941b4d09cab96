import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { effectiveDefaultModel, type ChatModel } from "../client";
import { useChatUi, type ChatUiSettings } from "../view/chatUiContext";
import { Icon } from "./icons";
import { fitMenuHeight } from "./menuHeight";
import { effectiveModel, modelLabel, snapBackModelId } from "./modelChoice";
import { useDismissOnOutsidePress } from "./useDismiss";

/** The model chip and its menu; shown when the host lists models. */
export function ModelPicker() {
  const settings = useChatUi();
  if (!settings || settings.models.length === 0) return null;
  return <ModelPickerControl settings={settings} />;
}

function ModelPickerControl({ settings }: { settings: ChatUiSettings }) {
  const { models, selectedModelId, setSelectedModelId } = settings;
  const current = effectiveModel(models, selectedModelId);
  const fallback = effectiveDefaultModel(models);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const optionIdPrefix = useId();

  useEffect(() => {
    const target = snapBackModelId(models, selectedModelId);
    if (target !== null) setSelectedModelId(target);
  }, [models, selectedModelId, setSelectedModelId]);

  const close = useCallback(() => setOpen(false), []);
  useDismissOnOutsidePress(rootRef, open, close);

  useLayoutEffect(() => {
    if (!open || !menuRef.current) return;
    fitMenuHeight(menuRef.current);
    menuRef.current.focus();
  }, [open]);

  const openMenu = () => {
    setHighlight(Math.max(0, models.findIndex((model) => model.id === current?.id)));
    setOpen(true);
  };
  const closeAndRefocus = () => {
    setOpen(false);
    triggerRef.current?.focus();
  };
  const pick = (model: ChatModel | undefined) => {
    if (!model || model.disabled) return;
    setSelectedModelId(model.id);
    closeAndRefocus();
  };

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const count = models.length;
    if (event.key === "Escape") closeAndRefocus();
    else if (event.key === "ArrowDown") setHighlight((index) => (index + 1) % count);
    else if (event.key === "ArrowUp") setHighlight((index) => (index - 1 + count) % count);
    else if (event.key === "Enter" || event.key === " ") pick(models[highlight]);
    else if (/^[1-9]$/.test(event.key)) pick(models[Number(event.key) - 1]);
    else return;
    event.preventDefault();
    event.stopPropagation();
  };

  const custom = current !== undefined && fallback !== undefined && current.id !== fallback.id;
  const dividerAfterFirst = models.length > 1 && models[0]?.default === true;

  return (
    <div className="ochat-model" ref={rootRef}>
      <button
        ref={triggerRef}
        type="button"
        className={custom ? "ochat-chip ochat-chip--marked" : "ochat-chip"}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => (open ? setOpen(false) : openMenu())}
      >
        <Icon name={current?.icon ?? "spark"} />
        <span>{modelLabel(current)}</span>
        <Icon name="chevron" className="ochat-chip__chevron" />
      </button>
      {custom ? (
        <button
          type="button"
          className="ochat-chip-clear"
          aria-label={`Back to ${modelLabel(fallback)}`}
          title={`Back to ${modelLabel(fallback)}`}
          onClick={() => setSelectedModelId(fallback.id)}
        >
          <Icon name="close" />
        </button>
      ) : null}
      {open ? (
        <div
          ref={menuRef}
          className="ochat-popover ochat-model-menu"
          role="menu"
          aria-label="Choose a model"
          tabIndex={-1}
          aria-activedescendant={`${optionIdPrefix}-${highlight}`}
          onKeyDown={onMenuKeyDown}
        >
          <div className="ochat-popover__title">Choose a model</div>
          {models.map((model, index) => (
            <ModelEntry
              key={model.id}
              id={`${optionIdPrefix}-${index}`}
              model={model}
              current={model.id === current?.id}
              highlighted={index === highlight}
              dividerAfter={dividerAfterFirst && index === 0}
              onHover={() => setHighlight(index)}
              onPick={() => pick(model)}
            />
          ))}
          <div className="ochat-popover__footer">
            <p>Nothing you send is kept or trained on, except where noted.</p>
            <p>Stays on until you change it.</p>
          </div>
        </div>
      ) : null}
    </div>
  );
}

function ModelEntry(props: {
  id: string;
  model: ChatModel;
  current: boolean;
  highlighted: boolean;
  dividerAfter: boolean;
  onHover(): void;
  onPick(): void;
}) {
  const { model } = props;
  return (
    <>
      <div
        id={props.id}
        role="menuitemradio"
        aria-checked={props.current}
        aria-disabled={model.disabled || undefined}
        className={[
          "ochat-model-option",
          props.highlighted ? "ochat-model-option--active" : "",
          model.disabled ? "ochat-model-option--disabled" : "",
        ]
          .filter(Boolean)
          .join(" ")}
        onMouseEnter={props.onHover}
        onClick={props.onPick}
      >
        <Icon name={model.icon ?? "spark"} className="ochat-model-option__icon" />
        <span className="ochat-model-option__text">
          <span className="ochat-model-option__name">
            {modelLabel(model)}
            {model.default ? <span className="ochat-badge">Default</span> : null}
          </span>
          {model.description ? <span className="ochat-model-option__description">{model.description}</span> : null}
          {model.note ? (
            <span className="ochat-model-option__note">
              {model.note}
              <Icon name="external" />
            </span>
          ) : null}
        </span>
        {props.current ? <Icon name="check" className="ochat-model-option__check" /> : null}
      </div>
      {props.dividerAfter ? <div className="ochat-popover__divider" role="separator" /> : null}
    </>
  );
}
