// The speech model of the voice module: checking for it, fetching it, and explaining why that failed.

import { errorText } from "./errors";
import { callModule } from "./modules";
import { detectOs } from "./os";
import { SITE_HOST } from "./product";

export interface VoiceModelCheck {
  ok: boolean;
  model_loaded: boolean;
  model_path: string | null;
  raw: unknown;
}

export type VoiceFailureReason = "sidecar" | "http" | "tls" | "sha" | "dns" | "fs" | "missing" | "unknown";

export interface VoiceModelFailure {
  ok: false;
  reason: VoiceFailureReason;
  message: string;
}

export type VoiceModelOutcome = { ok: true; model_loaded: true; model_path: string | null } | VoiceModelFailure;

export interface VoiceFailureNotice {
  title: string;
  body: string;
  kind: "warn" | "error";
  actionLabel: string;
}

const RETRY = "Click voice again to retry.";
const CACHE_FOLDER = detectOs() === "windows" ? "C:\\Users\\<you>\\.cache\\" : "~/.cache/";

/** The first rule that matches holds. */
const DOWNLOAD_FAILURES: { reason: VoiceFailureReason; pattern: RegExp; message(cause: string): string }[] = [
  {
    reason: "sidecar",
    pattern: /NotInstalled|is not installed|sidecar not found|module 'voice'/i,
    message: () => "Voice module is not installed. Open Settings → Modules → Voice to install it.",
  },
  {
    reason: "http",
    pattern: /HTTP|status code|404|403|401/i,
    message: (cause) => `Couldn't download the model (${cause}). Check your network or firewall. ${RETRY}`,
  },
  {
    reason: "tls",
    pattern: /TLS|certificate|handshake/i,
    message: (cause) => `TLS error downloading model (${cause}). Your network may be intercepting HTTPS. ${RETRY}`,
  },
  {
    reason: "sha",
    pattern: /SHA|mismatch/i,
    message: (cause) =>
      `Downloaded file failed SHA256 verification (${cause}). The download may be corrupted. ${RETRY}`,
  },
  {
    reason: "dns",
    pattern: /DNS|resolve|host/i,
    message: (cause) => `DNS error reaching ${SITE_HOST} (${cause}). Check your DNS / VPN. ${RETRY}`,
  },
  {
    reason: "fs",
    pattern: /disk|space|permission|denied|Access/i,
    message: (cause) => `Filesystem error (${cause}). Make sure ${CACHE_FOLDER} is writable. ${RETRY}`,
  },
];

const NOTICE_TITLES: Record<VoiceFailureReason, string> = {
  sidecar: "Voice module not installed",
  http: "Couldn't download voice model",
  tls: "Couldn't download voice model",
  dns: "Couldn't download voice model",
  sha: "Voice model corrupted",
  fs: "Voice model filesystem error",
  missing: "Voice model not found after download",
  unknown: "Voice model download failed",
};

/** Never fails: a failed call reads as a model that is not loaded. */
export async function checkVoiceModel(): Promise<VoiceModelCheck> {
  try {
    const reply = await callModule<{ model_loaded?: boolean; model_path?: string } | null>("tw_voice_check");
    const loaded = Boolean(reply?.model_loaded);
    return { ok: loaded, model_loaded: loaded, model_path: reply?.model_path ?? null, raw: reply };
  } catch (error) {
    return { ok: false, model_loaded: false, model_path: null, raw: { error: errorText(error) } };
  }
}

/** Downloads the model unless it is there. Never fails: the outcome says what went wrong. */
export async function ensureVoiceModel(onProgress?: (text: string) => void): Promise<VoiceModelOutcome> {
  const progress = (text: string) => {
    try {
      onProgress?.(text);
    } catch {
      // A broken progress display is no reason to give up the download.
    }
  };

  progress("Checking whisper model…");
  let check = await checkVoiceModel();
  if (!check.ok) {
    progress("Downloading whisper model (~75 MB, first time only)…");
    try {
      await callModule("tw_voice_download_model");
    } catch (error) {
      const failure = classifyDownloadFailure(errorText(error ?? ""));
      progress(failure.message);
      return failure;
    }
    check = await checkVoiceModel();
  }
  if (!check.ok) {
    const message =
      "Download finished but model is not on disk. Check the Tidewell log (Settings → Logs) for the SHA or filesystem error.";
    progress(`Whisper model download failed: ${message}`);
    return { ok: false, reason: "missing", message };
  }
  progress("Whisper model ready");
  return { ok: true, model_loaded: true, model_path: check.model_path };
}

/** Null for a success. */
export function voiceFailureNotice(outcome: VoiceModelOutcome): VoiceFailureNotice | null {
  if (outcome.ok) return null;
  const text = { title: NOTICE_TITLES[outcome.reason], body: outcome.message || "Voice model download failed." };
  return outcome.reason === "sidecar"
    ? { ...text, kind: "warn", actionLabel: "Open Settings → Modules" }
    : { ...text, kind: "error", actionLabel: "Retry download" };
}

function classifyDownloadFailure(cause: string): VoiceModelFailure {
  const rule = DOWNLOAD_FAILURES.find(({ pattern }) => pattern.test(cause));
  return rule
    ? { ok: false, reason: rule.reason, message: rule.message(cause.slice(0, 120)) }
    : { ok: false, reason: "unknown", message: `Whisper model download failed: ${cause.slice(0, 200)}` };
}
