/** What an `ask_human` call asks, read from its arguments, and the answers it accepts. */

export const ANSWER_TYPES = ["choice", "multi", "confirm", "date", "time", "user", "channel", "text", "form"] as const;
export type AnswerType = (typeof ANSWER_TYPES)[number];

export const TEXT_ANSWER_LIMIT = 3000;

export interface QuestionOption {
  value: string;
  label: string;
}

export interface FormField {
  name: string;
  type: "string" | "number" | "integer" | "boolean";
  title: string | undefined;
  description: string | undefined;
  enum: string[] | undefined;
  maxLength: number;
  minimum: number | undefined;
  maximum: number | undefined;
  required: boolean;
}

export interface Question {
  question: string;
  answerType: AnswerType;
  options: QuestionOption[];
  fields: FormField[];
}

/** What the user has entered so far; a form keeps each field's raw text (or check box state). */
export type AnswerDraft = string | string[] | Record<string, string | boolean>;

const FIELD_TYPES = new Set(["string", "number", "integer", "boolean"]);

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const optionalString = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const optionalNumber = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;

function readOptions(value: unknown): QuestionOption[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) =>
    isRecord(entry) && typeof entry["value"] === "string" && typeof entry["label"] === "string"
      ? [{ value: entry["value"], label: entry["label"] }]
      : [],
  );
}

function readFields(schema: unknown): FormField[] {
  if (!isRecord(schema) || !isRecord(schema["properties"])) return [];
  const required = new Set(
    Array.isArray(schema["required"]) ? schema["required"].filter((name) => typeof name === "string") : [],
  );
  return Object.entries(schema["properties"]).flatMap(([name, property]): FormField[] => {
    if (!isRecord(property) || typeof property["type"] !== "string" || !FIELD_TYPES.has(property["type"])) return [];
    const enumValues = Array.isArray(property["enum"]) ? property["enum"].filter((item) => typeof item === "string") : [];
    const maxLength = optionalNumber(property["maxLength"]);
    return [
      {
        name,
        type: property["type"] as FormField["type"],
        title: optionalString(property["title"]),
        description: optionalString(property["description"]),
        enum: enumValues.length > 0 ? enumValues : undefined,
        maxLength: maxLength !== undefined && maxLength > 0 ? Math.min(Math.floor(maxLength), TEXT_ANSWER_LIMIT) : TEXT_ANSWER_LIMIT,
        minimum: optionalNumber(property["minimum"]),
        maximum: optionalNumber(property["maximum"]),
        required: required.has(name) || property["required"] === true,
      },
    ];
  });
}

/** The question the arguments ask, or null when they are not a question the card can put. */
export function parseQuestion(input: unknown): Question | null {
  if (!isRecord(input)) return null;
  const question = input["question"];
  const answerType = input["answerType"];
  if (typeof question !== "string" || question.trim() === "") return null;
  if (!ANSWER_TYPES.includes(answerType as AnswerType)) return null;
  const parsed: Question = {
    question: question.trim(),
    answerType: answerType as AnswerType,
    options: readOptions(input["options"]),
    fields: readFields(input["schema"]),
  };
  if (parsed.answerType === "choice" && parsed.options.length < 2) return null;
  if (parsed.answerType === "multi" && parsed.options.length < 1) return null;
  if (parsed.answerType === "form" && parsed.fields.length < 1) return null;
  return parsed;
}

export function emptyDraft(question: Question): AnswerDraft {
  if (question.answerType === "multi") return [];
  if (question.answerType === "form") return {};
  return "";
}

const PATTERNS: Partial<Record<AnswerType, RegExp>> = {
  date: /^\d{4}-\d{2}-\d{2}$/,
  time: /^([01]\d|2[0-3]):[0-5]\d$/,
  user: /^[UW][A-Z0-9]{2,20}$/,
  channel: /^[CGD][A-Z0-9]{2,20}$/,
};

export type Validated = { valid: true; answer: unknown } | { valid: false };

const INVALID: Validated = { valid: false };

function validateForm(fields: FormField[], draft: Record<string, string | boolean>): Validated {
  const answer: Record<string, unknown> = {};
  for (const field of fields) {
    const raw = draft[field.name];
    if (field.type === "boolean") {
      if (raw !== undefined || field.required) answer[field.name] = raw === true;
      continue;
    }
    const text = typeof raw === "string" ? raw.trim() : "";
    if (text === "") {
      if (field.required) return INVALID;
      continue;
    }
    if (field.type === "string") {
      if (text.length > field.maxLength) return INVALID;
      answer[field.name] = text;
      continue;
    }
    const value = Number(text);
    if (!Number.isFinite(value) || (field.type === "integer" && !Number.isInteger(value))) return INVALID;
    answer[field.name] = value;
  }
  return { valid: true, answer };
}

/** The answer a draft gives, when it is one the question accepts. Confirm answers come from buttons. */
export function validateAnswer(question: Question, draft: AnswerDraft): Validated {
  const { answerType } = question;
  if (answerType === "form") return isRecord(draft) ? validateForm(question.fields, draft as Record<string, string | boolean>) : INVALID;
  if (answerType === "multi") {
    if (!Array.isArray(draft) || draft.length === 0) return INVALID;
    const known = new Set(question.options.map((option) => option.value));
    return draft.every((value) => known.has(value)) ? { valid: true, answer: [...draft] } : INVALID;
  }
  if (typeof draft !== "string") return INVALID;
  if (answerType === "choice") {
    return question.options.some((option) => option.value === draft) ? { valid: true, answer: draft } : INVALID;
  }
  if (answerType === "confirm") return INVALID;
  const text = answerType === "text" || answerType === "user" || answerType === "channel" ? draft.trim() : draft;
  if (answerType === "text") {
    return text.length >= 1 && text.length <= TEXT_ANSWER_LIMIT ? { valid: true, answer: text } : INVALID;
  }
  return PATTERNS[answerType]!.test(text) ? { valid: true, answer: text } : INVALID;
}

function valueText(question: Question, value: unknown): string {
  if (value === null || value === undefined) return "none";
  if (typeof value === "boolean") return value ? "Yes" : "No";
  if (Array.isArray(value)) return value.map((item) => valueText(question, item)).join(", ");
  if (typeof value === "string") return question.options.find((option) => option.value === value)?.label ?? value;
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

/** How a recorded answer reads in the card's summary. */
export function answerText(question: Question, answer: unknown): string {
  if (isRecord(answer)) {
    return Object.entries(answer)
      .map(([name, value]) => {
        const title = question.fields.find((field) => field.name === name)?.title;
        return `${title ?? name}: ${valueText(question, value)}`;
      })
      .join("; ");
  }
  return valueText(question, answer);
}
