import {
  DEFAULT_MAX_LENGTH,
  FORMAT_MAX_LENGTH,
  propertyKind,
  type FieldErrors,
  type FormValues,
  type ReadableSchema,
  type SchemaProperty,
} from "../model/inputSchema";

const PLACEHOLDERS: Readonly<Record<string, string>> = {
  person: "Name, email or user ID",
  channel: "Channel name or ID",
  "record-reference": "Record ID",
};

/** Longer than this, a text property gets a text area instead of a single line. */
const SINGLE_LINE_MAX = 200;

interface RunInputFormProps {
  schema: ReadableSchema;
  values: FormValues;
  errors: FieldErrors;
  onChange: (name: string, value: string | boolean) => void;
  readOnly?: boolean;
}

function Control({ id, name, property, value, onChange, readOnly, describedBy }: {
  id: string;
  name: string;
  property: SchemaProperty;
  value: string | boolean | undefined;
  onChange: RunInputFormProps["onChange"];
  readOnly: boolean;
  describedBy: string | undefined;
}) {
  const kind = propertyKind(property);
  const text = typeof value === "string" ? value : "";
  const common = { id, "aria-describedby": describedBy, disabled: readOnly };
  if (property.type === "boolean" && !property.enum) {
    return <input {...common} type="checkbox" checked={value === true} onChange={(e) => onChange(name, e.target.checked)} />;
  }
  if (kind === "choice") {
    const choices = (property.enum ?? []) as readonly (string | number | boolean)[];
    return (
      <select {...common} value={text} onChange={(e) => onChange(name, e.target.value)}>
        <option value="">Choose…</option>
        {choices.map((choice) => (
          <option key={String(choice)} value={String(choice)}>
            {String(choice)}
          </option>
        ))}
      </select>
    );
  }
  if (kind === "number") {
    return <input {...common} type="text" inputMode="decimal" value={text} onChange={(e) => onChange(name, e.target.value)} />;
  }
  if (kind === "date") return <input {...common} type="date" value={text} onChange={(e) => onChange(name, e.target.value)} />;
  if (property.type === "string" && property.format !== undefined) {
    return (
      <input
        {...common}
        type="text"
        maxLength={FORMAT_MAX_LENGTH}
        placeholder={PLACEHOLDERS[property.format]}
        value={text}
        onChange={(e) => onChange(name, e.target.value)}
      />
    );
  }
  const maxLength = property.type === "string" ? (property.maxLength ?? DEFAULT_MAX_LENGTH) : DEFAULT_MAX_LENGTH;
  if (maxLength <= SINGLE_LINE_MAX) {
    return <input {...common} type="text" value={text} onChange={(e) => onChange(name, e.target.value)} />;
  }
  return <textarea {...common} rows={3} value={text} onChange={(e) => onChange(name, e.target.value)} />;
}

/** One control per schema property, in schema order. */
export function RunInputForm({ schema, values, errors, onChange, readOnly = false }: RunInputFormProps) {
  return (
    <div className="agt-run-form">
      {[...schema.properties].map(([name, property], index) => {
        const id = `agt-input-${index}`;
        const error = errors.get(name);
        const help = property.description;
        const describedBy = [help ? `${id}-help` : null, error ? `${id}-error` : null].filter(Boolean).join(" ") || undefined;
        return (
          <div key={name} className="agt-field">
            <label htmlFor={id}>
              {name}
              {schema.required.has(name) ? "" : " (optional)"}
            </label>
            <Control
              id={id}
              name={name}
              property={property}
              value={values.get(name)}
              onChange={onChange}
              readOnly={readOnly}
              describedBy={describedBy}
            />
            {help && (
              <p id={`${id}-help`} className="agt-help">
                {help}
              </p>
            )}
            {error && (
              <p id={`${id}-error`} className="agt-field-error">
                {error}
              </p>
            )}
          </div>
        );
      })}
    </div>
  );
}
