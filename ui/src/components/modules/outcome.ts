// What a run's answer or failure says to the user.

import { errorText } from "../../core/errors";
import { isObject } from "./schema";

export interface ErrorAction {
  label: string;
  callback?(): void;
}

export interface ModuleErrorDescription {
  headline: string;
  /** The service's own explanation, else its whole answer. */
  detail: string | null;
  action: ErrorAction | null;
  status: number | null;
  /** The service's own explanation. */
  serverDetail: string | null;
  raw: string;
}

const HEADLINES: Record<number, string> = {
  400: "The module rejected that request. Check the values and try again.",
  401: "Your session expired. Please sign in again.",
  403: "You don't have access to this module.",
  404: "This module isn't installed. Try installing it again.",
  409: "This module is already installed.",
  422: "Invalid input. Check the form fields and try again.",
  429: "Too many requests. Wait a moment and try again.",
  501: "That tool is not available yet -- it is in private beta. The waitlist link is in the details below.",
};
const UNAVAILABLE = "Nimbra is temporarily unavailable. Try again in a moment.";
const UNREACHABLE = "Could not reach the Nimbra server. Check your connection and retry.";
const RUNS_LOCALLY =
  "This module runs locally on your machine. Open the launchpad and use the Your Tools tile to invoke it.";

const SERVICE_ANSWER = /HTTP\s+(\d{3}):(.*)/s;
const TRANSPORT_FAILURE = /network|fetch|timeout|econnrefused|enotfound|error sending request/i;
const FENCED_BLOCK = /^```(?:json|javascript|js|text)?[ \t]*\r?\n(.*)```$/s;

export function formatModuleError(
  error: unknown,
  { actions = {} }: { actions?: { signIn?: ErrorAction; install?: ErrorAction } } = {},
): ModuleErrorDescription {
  const raw = errorText(error ?? "");
  const [, digits, rest = ""] = SERVICE_ANSWER.exec(raw) ?? [];
  if (!digits) {
    const headline = TRANSPORT_FAILURE.test(raw) ? UNREACHABLE : raw || "Something went wrong.";
    return { headline, detail: null, action: null, status: null, serverDetail: null, raw };
  }
  const status = Number(digits);
  const serverDetail = detailIn(rest);
  const remedies: Record<number, ErrorAction> = {
    401: actions.signIn ?? { label: "Sign in" },
    404: actions.install ?? { label: "Install" },
  };
  return {
    headline: HEADLINES[status] ?? (status >= 500 ? UNAVAILABLE : `Nimbra returned ${status}.`),
    detail: serverDetail ?? rest.trim(),
    action: remedies[status] ?? null,
    status,
    serverDetail,
    raw,
  };
}

/** The content of a text that is one fenced block; any other text unchanged. */
function stripCodeFence(text: string): string {
  const content = FENCED_BLOCK.exec(text.trim())?.[1];
  return content === undefined || /^```/m.test(content) ? text : content.trimEnd();
}

/** The advice of a tool that does not run in the cloud; undefined for any other answer. */
export function clientSideMessage(outputs: unknown): string | undefined {
  if (!isObject(outputs) || outputs.client_side !== true) return undefined;
  return (typeof outputs.message === "string" && outputs.message) || RUNS_LOCALLY;
}

export function outputText(outputs: unknown): string {
  if (outputs == null) return "";
  if (typeof outputs === "string") return stripCodeFence(outputs) || outputs;
  return clientSideMessage(outputs) ?? JSON.stringify(outputs, null, 2);
}

function detailIn(body: string): string | null {
  try {
    const { detail } = JSON.parse(body);
    return typeof detail === "string" ? detail : null;
  } catch {
    return null;
  }
}
