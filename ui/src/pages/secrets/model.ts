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

/** Milliseconds since the epoch, from "epoch:" and seconds or from a date text; NaN for anything else. */
export function creationMilliseconds(stamp = ""): number {
  return /^epoch:\d+$/.test(stamp) ? Number(stamp.slice("epoch:".length)) * 1000 : Date.parse(stamp);
}

export function creationTime(stamp = ""): string {
  const milliseconds = creationMilliseconds(stamp);
  return formatDateTime(Number.isNaN(milliseconds) ? stamp : milliseconds);
}

/**
 * Newest first; a secret without a readable time comes last. A secret in memory hides a vault entry of its name, as it
 * does when a reference is expanded, and takes that entry's place among secrets of the same time.
 */
export function mergeSecrets(vault: readonly SecretSummary[], inMemory: readonly Secret[]): Secret[] {
  const memory = new Map(inMemory.map((secret) => [secret.name, secret]));
  const all: Secret[] = [];
  for (const { name, value_len, created_at } of vault) {
    const hiding = memory.get(name);
    all.push(hiding ?? { name, value_len, created_at, lifetime: "vault", kind: "generic" });
    memory.delete(name);
  }
  all.push(...memory.values());
  return newestFirst(all, ({ created_at }) => creationMilliseconds(created_at));
}

/**
 * `items` by descending `time`, those of the same time in their order. A vault keeps its entries in the order in which
 * they were stored, so the usual list needs no sorting, only turning around a run of one time after another.
 */
function newestFirst<T>(items: readonly T[], time: (item: T) => number): T[] {
  const times = items.map((item) => {
    const value = time(item);
    return Number.isNaN(value) ? Number.NEGATIVE_INFINITY : value;
  });
  const timeAt = (at: number) => times[at] as number;
  if (!times.every((value, at) => at === 0 || timeAt(at - 1) <= value)) {
    const order = times.map((_, at) => at);
    order.sort((a, b) => (timeAt(a) === timeAt(b) ? a - b : timeAt(b) - timeAt(a)));
    return order.map((at) => items[at] as T);
  }
  const newest: T[] = [];
  for (let end = items.length; end > 0; ) {
    let start = end - 1;
    while (start > 0 && timeAt(start - 1) === timeAt(start)) start--;
    for (let at = start; at < end; at++) newest.push(items[at] as T);
    end = start;
  }
  return newest;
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
