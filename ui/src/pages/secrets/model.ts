import { formatDateTime } from "../../core/format";

/** A vault entry, as `tw_secret_list` gives it. */
export interface SecretSummary {
  name: string;
  value_len: number;
  created_at?: string;
}

export interface Secret extends SecretSummary {
  lifetime: string;
  kind: string;
}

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

export function creationTime(stamp = ""): string {
  const seconds = /^epoch:(\d+)$/.exec(stamp)?.[1];
  return formatDateTime(seconds === undefined ? stamp : Number(seconds) * 1000);
}

/** Newest first. A secret in memory hides a vault entry of its name, as it does when a reference is expanded. */
export function mergeSecrets(vault: SecretSummary[], inMemory: Secret[]): Secret[] {
  const all = [...vault.map((entry) => ({ ...entry, lifetime: "vault", kind: "generic" })), ...inMemory];
  const byName = new Map(all.map((secret) => [secret.name, secret]));
  return [...byName.values()].sort((a, b) => (b.created_at ?? "").localeCompare(a.created_at ?? ""));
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
