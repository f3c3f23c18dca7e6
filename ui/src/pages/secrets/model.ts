import { formatDateTime } from "../../core/format";

/** A secret of the vault or in memory, as `tw_secret_list` lists them for the page. */
export interface Secret {
  name: string;
  value_len: number;
  created_at: string;
  lifetime: string;
  kind: string;
}

/** A part of every secret, newest first, with how many there are. */
export interface SecretsPart {
  secrets: Secret[];
  /** Of the first of `secrets` among all. */
  offset: number;
  total: number;
  /** Why only the secrets in memory are listed. */
  vault_error?: string;
}

/** Secrets asked for at once, as the list scrolls. */
export const SECRETS_PART = 200;

/** The arguments of `tw_secret_set_friendly`. */
export type NewSecret = Record<"label" | "value" | "lifetime" | "kind", string>;

/** The kinds that a user can tick, in the order in which the first one ticked wins. */
export const KINDS = new Map([
  ["username", "Username"],
  ["password", "Password"],
  ["key", "Key"],
  ["token", "Token"],
  ["url", "URL"],
]);

export const LIFETIMES = new Map([
  ["once", { label: "Once", detail: "gone after first use" }],
  ["per_session", { label: "Per Session", detail: "until app closes" }],
  ["vault", { label: "Vault", detail: "saved forever" }],
]);

export function kindLabel(kind: string): string {
  return kind === "generic" ? "Secret" : (KINDS.get(kind) ?? kind);
}

/** Milliseconds since the epoch, from "epoch:" and seconds or from a date text; NaN for anything else. */
function creationMilliseconds(stamp = ""): number {
  return /^epoch:\d+$/.test(stamp) ? Number(stamp.slice("epoch:".length)) * 1000 : Date.parse(stamp);
}

export function creationTime(stamp = ""): string {
  const milliseconds = creationMilliseconds(stamp);
  return formatDateTime(Number.isNaN(milliseconds) ? stamp : milliseconds);
}

/** One secret for each row of the form that has a value. */
export function secretsToStore(fields: FormData): NewSecret[] {
  const text = (name: string, absent = "") => String(fields.get(name) ?? absent);
  const label = text("label").trim();
  const lifetime = text("lifetime", "vault");
  const secondKind = text("kind-2", "generic");
  return [
    { label, value: text("value-1"), lifetime, kind: text("kind-1", "generic") },
    { label: `${label}_${secondKind.toUpperCase()}`, value: text("value-2"), lifetime, kind: secondKind },
  ].filter(({ value }) => value !== "");
}
