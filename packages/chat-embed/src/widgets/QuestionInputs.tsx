import { useId, useState } from "react";
import { TEXT_ANSWER_LIMIT, validateAnswer, type AnswerDraft, type FormField, type Question } from "./question";

export interface QuestionInputsProps {
  question: Question;
  draft: AnswerDraft;
  disabled: boolean;
  onChange(draft: AnswerDraft): void;
  /** Enter in a single-line field. */
  onSubmit(): void;
}

const SLACK_FIELDS = {
  user: {
    label: "Slack member ID",
    placeholder: "U012AB3CD",
    hint: "Starts with U or W. Find it in the person’s Slack profile, under Copy member ID.",
    invalid: "That does not look like a Slack member ID.",
  },
  channel: {
    label: "Slack channel ID",
    placeholder: "C012AB3CD",
    hint: "Starts with C, G or D. Find it at the bottom of the channel’s details in Slack.",
    invalid: "That does not look like a Slack channel ID.",
  },
} as const;

/** The input a question's answer type asks for. */
export function QuestionInputs({ question, draft, disabled, onChange, onSubmit }: QuestionInputsProps) {
  const name = useId();
  const { answerType } = question;
  if (answerType === "choice" || answerType === "multi") {
    const selected = new Set(Array.isArray(draft) ? draft : [draft]);
    return (
      <div className="ochat-question-options">
        {question.options.map((option) => (
          <label key={option.value} className="ochat-question-option">
            <input
              type={answerType === "choice" ? "radio" : "checkbox"}
              name={name}
              value={option.value}
              checked={selected.has(option.value)}
              disabled={disabled}
              onChange={(event) => {
                if (answerType === "choice") return onChange(option.value);
                const values = Array.isArray(draft) ? draft : [];
                onChange(event.target.checked ? [...values, option.value] : values.filter((v) => v !== option.value));
              }}
            />
            {option.label}
          </label>
        ))}
      </div>
    );
  }
  if (answerType === "date" || answerType === "time") {
    return (
      <label className="ochat-question-field">
        {answerType === "date" ? "Date" : "Time"}
        <input
          type={answerType}
          value={typeof draft === "string" ? draft : ""}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      </label>
    );
  }
  if (answerType === "user" || answerType === "channel") {
    return <SlackIdInput question={question} draft={draft} disabled={disabled} onChange={onChange} onSubmit={onSubmit} />;
  }
  if (answerType === "text") {
    return (
      <label className="ochat-question-field">
        Your answer
        <textarea
          rows={3}
          maxLength={TEXT_ANSWER_LIMIT}
          value={typeof draft === "string" ? draft : ""}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      </label>
    );
  }
  if (answerType === "form") {
    const values = typeof draft === "object" && !Array.isArray(draft) ? draft : {};
    return (
      <div className="ochat-question-form">
        {question.fields.map((field) => (
          <FormFieldInput
            key={field.name}
            field={field}
            value={values[field.name]}
            disabled={disabled}
            onChange={(value) => onChange({ ...values, [field.name]: value })}
          />
        ))}
      </div>
    );
  }
  return null;
}

function SlackIdInput({ question, draft, disabled, onChange, onSubmit }: QuestionInputsProps) {
  const texts = SLACK_FIELDS[question.answerType as "user" | "channel"];
  const hintId = useId();
  const [checked, setChecked] = useState(false);
  const invalid = checked && !validateAnswer(question, draft).valid;
  return (
    <label className="ochat-question-field">
      {texts.label}
      <input
        type="text"
        value={typeof draft === "string" ? draft : ""}
        placeholder={texts.placeholder}
        spellCheck={false}
        disabled={disabled}
        aria-describedby={hintId}
        aria-invalid={invalid || undefined}
        onChange={(event) => {
          setChecked(false);
          onChange(event.target.value);
        }}
        onBlur={() => setChecked(true)}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          setChecked(true);
          onSubmit();
        }}
      />
      <span id={hintId} className="ochat-question-hint">
        {texts.hint}
      </span>
      {invalid ? (
        <span className="ochat-question-invalid" role="alert">
          {texts.invalid}
        </span>
      ) : null}
    </label>
  );
}

function FormFieldInput(props: {
  field: FormField;
  value: string | boolean | undefined;
  disabled: boolean;
  onChange(value: string | boolean): void;
}) {
  const { field, value, disabled, onChange } = props;
  const hintId = useId();
  const label = (field.title ?? field.name) + (field.required ? " (required)" : "");
  const described = field.description ? { "aria-describedby": hintId } : {};
  const text = typeof value === "string" ? value : "";
  let control;
  if (field.type === "boolean") {
    control = (
      <input type="checkbox" checked={value === true} disabled={disabled} {...described} onChange={(e) => onChange(e.target.checked)} />
    );
  } else if (field.type === "string" && field.enum) {
    control = (
      <select value={text} disabled={disabled} {...described} onChange={(e) => onChange(e.target.value)}>
        <option value="">Choose…</option>
        {field.enum.map((item) => (
          <option key={item} value={item}>
            {item}
          </option>
        ))}
      </select>
    );
  } else if (field.type === "string") {
    control = (
      <input type="text" maxLength={field.maxLength} value={text} disabled={disabled} {...described} onChange={(e) => onChange(e.target.value)} />
    );
  } else {
    control = (
      <input
        type="number"
        step={field.type === "integer" ? 1 : "any"}
        {...(field.minimum !== undefined ? { min: field.minimum } : {})}
        {...(field.maximum !== undefined ? { max: field.maximum } : {})}
        value={text}
        disabled={disabled}
        {...described}
        onChange={(e) => onChange(e.target.value)}
      />
    );
  }
  return (
    <label className={field.type === "boolean" ? "ochat-question-check" : "ochat-question-field"}>
      {field.type === "boolean" ? control : null}
      {label}
      {field.type === "boolean" ? null : control}
      {field.description ? (
        <span id={hintId} className="ochat-question-hint">
          {field.description}
        </span>
      ) : null}
    </label>
  );
}
