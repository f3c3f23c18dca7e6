const KB = 1024;
const MB = 1024 * KB;
const GB = 1024 * MB;

const TIER_LABELS = new Map([
  ["free", "Free"],
  ["pro", "Pro"],
  ["pro_plus", "Pro Plus"],
  ["team", "Team"],
  ["enterprise", "Enterprise"],
]);

/** "1023 B", "2.5 KB", "1.0 MB", "1.25 GB"; a dash for an unknown size. */
export function formatBytes(bytes: number | null | undefined): string {
  if (bytes == null) return "—";
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${(bytes / GB).toFixed(2)} GB`;
}

/** A time in the user's style unless told otherwise; a dash for none; a text that is no date, unchanged. */
export function formatDateTime(
  time: string | number | Date | null | undefined,
  options?: Intl.DateTimeFormatOptions,
  locale?: string,
): string {
  if (time == null || time === "") return "—";
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? String(time) : date.toLocaleString(locale, options);
}

/** "1 tool", "2 tools". */
export function plural(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}

/** A whole number from 0 to 100; 0 when there is no total. */
export function percentOf(part: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((part / total) * 100)) : 0;
}

/** The account record says "proplus" where everything else says "pro_plus". */
export function tierWord(tier: string | null | undefined): string {
  return (tier ?? "").replace(/^(starter|pro)plus$/, "$1_plus");
}

/** A tier that has no label is shown as its own word. */
export function tierLabel(tier: string): string {
  return TIER_LABELS.get(tier) ?? tier;
}

/**
 * Bidirectional controls, which reorder the text around them ("invoice" + U+202E + "txt.exe" reads "invoiceexe.txt"),
 * and the other control characters: nothing that a name means to show.
 */
const CONTROLS = /[\p{Cc}\u061C\u200E\u200F\u2028\u2029\u202A-\u202E\u2066-\u2069]/gu;

/**
 * A name or path from the disk or from outside, as what it is: each control character in it shown by its code, as
 * "[U+202E]", so that nothing in it hides or reorders what the user reads. For display only, never to find the thing.
 */
export function shownName(name: string): string {
  return name.replace(
    CONTROLS,
    (control) => `[U+${control.codePointAt(0)?.toString(16).toUpperCase().padStart(4, "0")}]`,
  );
}
