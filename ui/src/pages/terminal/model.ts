import { detectOs, type OperatingSystem } from "../../core/os";

export const TUI_SHELL = "tw-terminal";
/** Starts no process: it stands for the workflow REPL. */
export const REPL_SHELL = "prose";

export type ShellChoice = [value: string, label: string];

export function shellChoices(os: OperatingSystem): ShellChoice[] {
  const native: ShellChoice[] =
    os === "windows"
      ? [
          ["cmd", "Command Prompt (cmd.exe)"],
          ["pwsh", "PowerShell (powershell.exe)"],
          ["wsl", "WSL bash"],
        ]
      : ["bash", "sh", "zsh"].map((name) => [name, name]);
  return [[TUI_SHELL, "Tidewell · TUI"], [REPL_SHELL, "Workflow REPL (prose)"], ...native];
}

export function usualShell(os = detectOs()): string {
  return os === "windows" ? "cmd" : "bash";
}

/** The text interface opens only when it is asked for, never because it was used last. */
export function initialShell(os: OperatingSystem, requested: string | undefined, stored: string | null): string {
  const offered = shellChoices(os).map(([value]) => value);
  if (requested && offered.includes(requested)) return requested;
  return stored && stored !== TUI_SHELL && offered.includes(stored) ? stored : usualShell(os);
}

/** The chunks to write after the one numbered `lastSeq`: each comes after every chunk written before it. */
export function unseenChunks<T extends { seq: number }>(chunks: readonly T[], lastSeq: number): T[] {
  const unseen: T[] = [];
  for (const chunk of chunks) if (chunk.seq > (unseen.at(-1)?.seq ?? lastSeq)) unseen.push(chunk);
  return unseen;
}

export interface Transcription {
  text?: string;
  warning?: string;
  diagnostics?: { peakAmplitude?: number; rms?: number; vadStats?: { speechFrames?: number; totalFrames?: number } };
}

/** Why a recording held no words, as far as its measurements tell. */
export function silenceAdvice({ peakAmplitude: peak, rms, vadStats }: Transcription["diagnostics"] = {}): string {
  if (peak === 0) {
    return "Mic captured silence (peak amplitude 0). Check that the mic is unmuted and Windows has granted microphone permission to Tidewell.";
  }
  if (typeof peak === "number" && peak < 0.01) {
    return "Mic level very low. Try speaking louder or moving closer to the mic.";
  }
  if (vadStats?.speechFrames === 0 && (vadStats.totalFrames ?? 0) > 0) {
    return "Mic picked up audio but voice activity detector rejected it. Try speaking sooner after clicking, or in a quieter room.";
  }
  if (typeof rms !== "number") return "(no speech detected)";
  return `(no speech detected — rms ${rms.toFixed(3)}, peak ${typeof peak === "number" ? peak.toFixed(3) : "?"})`;
}

const KIND_ICONS: [icon: string, extensions: string][] = [
  ["🖼", "png jpg jpeg gif webp svg bmp"],
  ["📕", "pdf"],
  ["📘", "doc docx"],
  ["📗", "xls xlsx csv"],
  ["📙", "ppt pptx"],
  ["🗜", "zip rar 7z tar gz"],
  ["🎵", "mp3 wav flac"],
  ["🎬", "mp4 mov avi mkv"],
  ["🟨", "js ts jsx tsx mjs cjs"],
  ["🐍", "py"],
  ["🦀", "rs"],
  ["⚙", "json yaml yml toml"],
  ["📝", "md txt"],
];

export function fileKindIcon(name: string): string {
  const extension = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
  return KIND_ICONS.find(([, extensions]) => extensions.split(" ").includes(extension))?.[0] ?? "📄";
}
