import { formatDateTime } from "../../core/format";

export interface VoiceDiagnostics {
  windows_build: string;
  windows_build_number: number;
  tw_voice_stack_installed: boolean;
  tw_voice_stack_build: string;
  sapi_present: boolean;
  speech_fod_status: [language: string, state: string][];
  kb5067036_installed: boolean | null;
  default_mic_name: string;
  recommendations: string[];
}

export interface Verdict {
  good: boolean;
  text: string;
}

const FIRST_VOICE_CLARITY_BUILD = 26100;
const FIRST_WINDOWS_11_BUILD = 22000;

/** "Jan 5, 2025, 03:04 PM", in the local time zone unless one is given. */
export function shortDateTime(time: Date, timeZone?: string): string {
  const text = formatDateTime(
    time,
    { year: "numeric", month: "short", day: "numeric", hour: "2-digit", minute: "2-digit", timeZone },
    "en-US",
  );
  // Some engines join date and time with a word.
  return text.replace(" at ", ", ");
}

/** "Jan 5, 2025, 03:04 PM UTC"; a dash for none; a text that is no date, unchanged. */
export function memoryFileTime(time: string | null): string {
  if (!time || Number.isNaN(Date.parse(time))) return formatDateTime(time);
  return `${shortDateTime(new Date(time), "UTC")} UTC`;
}

export function buildVerdict(build: number): Verdict {
  if (build >= FIRST_VOICE_CLARITY_BUILD) return { good: true, text: "Voice Clarity supported" };
  return {
    good: false,
    text: build >= FIRST_WINDOWS_11_BUILD ? "Older Windows 11" : "Windows 10 (consider upgrading)",
  };
}
