// From a tool's `form_schema` to form fields, and from the filled form to the tool's inputs.

export type FieldType = "text" | "textarea" | "select" | "number" | "integer" | "boolean";

export interface Field {
  name: string;
  label: string;
  type: FieldType;
  required: boolean;
  help?: string;
  placeholder?: string;
  default?: unknown;
  minimum?: number;
  maximum?: number;
  minLength?: number;
  maxLength?: number;
  enum?: unknown[];
}

type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isNumeric({ type }: Field): boolean {
  return type === "number" || type === "integer";
}

/** One field for each property, in the schema's order. Whatever is not understood gives a text field, or none. */
export function schemaToFields(schema: unknown): Field[] {
  if (!isObject(schema) || schema.type !== "object" || !isObject(schema.properties)) return [];
  const required = Array.isArray(schema.required) ? schema.required : [];
  return Object.entries(schema.properties).flatMap(([name, property]) =>
    isObject(property) ? [fieldOf(name, property, required.includes(name))] : [],
  );
}

/** `broken` are the number fields that hold no finite number. */
export function readFormInputs(form: FormData, fields: Field[]): { inputs: JsonObject; broken: Field[] } {
  const values = fields.map((field) => [field, inputOf(field, form.get(field.name))] as const);
  const given = values.filter(([, value]) => value !== undefined);
  return {
    inputs: Object.fromEntries(given.map(([{ name }, value]) => [name, value])),
    broken: given.filter(([, value]) => typeof value === "number" && !Number.isFinite(value)).map(([field]) => field),
  };
}

function fieldOf(name: string, property: JsonObject, required: boolean): Field {
  const choices = Array.isArray(property.enum) && property.enum.length > 0 ? property.enum : undefined;
  const number = (value: unknown) => (typeof value === "number" ? value : undefined);
  const text = (value: unknown, limit?: number) =>
    (typeof value === "string" && [...value.trim()].slice(0, limit).join("")) || undefined;
  return {
    name,
    label: text(property.title) ?? name,
    type: typeOf(property, choices !== undefined),
    required,
    help: text(property.description, 240),
    placeholder: text(property.placeholder, 120),
    default: property.default,
    minimum: number(property.minimum),
    maximum: number(property.maximum),
    minLength: number(property.minLength),
    maxLength: number(property.maxLength),
    enum: choices,
  };
}

function typeOf({ type, format }: JsonObject, hasChoices: boolean): FieldType {
  if (Array.isArray(type)) {
    if (type.includes("boolean")) return "boolean";
    return type.includes("integer") || type.includes("number") ? "number" : "text";
  }
  if (type === "boolean" || type === "integer" || type === "number") return type;
  if (type !== "string") return "text";
  if (hasChoices) return "select";
  return format === "long-text" || format === "textarea" ? "textarea" : "text";
}

function inputOf(field: Field, entry: FormDataEntryValue | null): unknown {
  if (field.type === "boolean") return entry !== null;
  if (!isNumeric(field)) return entry ?? field.default;
  if (isBlank(entry)) return isBlank(field.default) ? undefined : field.default;
  return Number.isNaN(Number(entry)) ? entry : Number(entry);
}

function isBlank(value: unknown): boolean {
  return typeof value === "string" && value.trim() === "";
}
