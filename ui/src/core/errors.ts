// A command may fail with any JSON value. These functions turn it into something to show, test or log.

const SIGN_IN_PHRASES = [
  "not logged in",
  "nimbra_auth_rejected",
  "status code 401",
  "status 401",
  "status code 403",
  "status 403",
  "401 unauthorized",
  "403 forbidden",
];

/** The error's `message` when it has one, else the error itself as text. */
export function errorText(error: unknown): string {
  if (typeof error !== "object" || error === null) return String(error);
  if ("message" in error && typeof error.message === "string" && error.message) return error.message;
  return error instanceof Error ? String(error) : JSON.stringify(error);
}

/** Whether the error says that the sign-in is missing or has expired. */
export function isAuthError(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return SIGN_IN_PHRASES.some((phrase) => text.includes(phrase));
}

/** Whether the error says that the feature needs a paid plan. */
export function isPaidTierError(error: unknown): boolean {
  return (error as { code?: unknown } | null)?.code === "paid_tier_required";
}

/** Calls `onNeedsLogin` for a sign-in error, and tells whether it was one. */
export function handleAuthError(error: unknown, onNeedsLogin?: () => void): boolean {
  if (!isAuthError(error)) return false;
  try {
    onNeedsLogin?.();
  } catch {
    // The caller must still learn that this was a sign-in error.
  }
  return true;
}

export interface ErrorContext {
  page?: string;
  op?: string;
  extra?: unknown;
}

/** Logs the error under the tag `[page.op]` and returns its text. */
export function logError(error: unknown, { page = "?", op = "?", extra }: ErrorContext = {}): string {
  const message = errorText(error);
  const stack = error instanceof Error && error.stack ? ["\n", error.stack] : [];
  console.error(`[${page}.${op}]`, message, ...stack, extra === undefined ? "" : { extra });
  return message;
}

/** Logs the error, and words it once for the user and once for support. */
export function formatErrorForUser(error: unknown, context?: ErrorContext): { userMsg: string; technical: string } {
  const technical = logError(error, context);
  return { userMsg: adviceFor(technical), technical };
}

function adviceFor(technical: string): string {
  if (/not allowed by ACL/i.test(technical)) {
    return "Tidewell can't run this action yet — this build is missing the required permissions. Try reinstalling from your dashboard, or contact support with the error below.";
  }
  if (/network|fetch|timeout/i.test(technical)) {
    return "Network error. Check your connection and try again. If the problem persists, see the technical details below.";
  }
  return "Something went wrong. Try the action again, or restart Tidewell if it keeps happening.";
}
