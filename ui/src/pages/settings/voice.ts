import { html, nothing } from "lit-html";
import { button } from "../../components/controls";
import { whenLoaded } from "../../components/states";
import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { LOADING, type Loadable, load } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { buildVerdict, type Verdict, type VoiceDiagnostics } from "./model";
import { labelledRows } from "./rows";

/** The check takes seconds, so a successful one is kept until the user asks for another. */
let diagnostics: Loadable<VoiceDiagnostics> = LOADING;

export async function mountVoicePanel(container: HTMLElement, scope: Scope): Promise<void> {
  const texts = { loading: "Checking voice setup…", failed: "Voice diagnostics not available on this platform" };
  const redraw = createView(scope, container, () =>
    whenLoaded(
      diagnostics,
      texts,
      (report) => html`<div class="voice-diag stack">${reportView(report, recheck)}</div>`,
    ),
  );
  if (diagnostics.status !== "ready") await check();

  async function check(): Promise<void> {
    diagnostics = LOADING;
    redraw();
    diagnostics = await load(invoke<VoiceDiagnostics>("voice_diagnostics"));
    redraw();
  }

  function recheck(): Promise<void> {
    texts.loading = "Re-checking voice setup…";
    return check();
  }
}

function reportView(report: VoiceDiagnostics, recheck: () => void) {
  if (!report.windows_build && report.windows_build_number === 0) {
    return html`<p class="muted small">
      Voice diagnostics are Windows-only. On macOS and Linux, TW uses the local Whisper model for voice input.
    </p>`;
  }
  const link = (id: string, label: string, action: () => unknown) => button(label, action, { kind: "link", id });
  const openSound = () => open("voice_open_sound_settings", "Sound settings");
  const openUpdate = () => open("voice_open_windows_update", "Windows Update");
  return html`
    ${findings(report)}
    ${recommendations(report.recommendations)}
    <div class="voice-diag-actions row">
      ${link("voice-recheck-btn", "↻ Re-check", recheck)}
      ${link("voice-open-sound-btn", "🔊 Open Sound settings", openSound)}
      ${report.kb5067036_installed === false ? link("voice-open-update-btn", "⬇ Check Windows Update", openUpdate) : nothing}
    </div>
  `;
}

function findings(report: VoiceDiagnostics) {
  const either = (good: boolean, yes: string, no: string) => pill({ good, text: good ? yes : no });
  const stack = `Installed (build ${report.tw_voice_stack_build || "?"})`;
  const languages = report.speech_fod_status.map(
    ([language, state]) => html`${pill({ good: state === "Installed", text: `${language}: ${state}` })} `,
  );
  return labelledRows("voice-diag", [
    ["Windows build", html`${report.windows_build || "Unknown"} ${pill(buildVerdict(report.windows_build_number))}`],
    ["TW voice stack", either(report.tw_voice_stack_installed, stack, "Not installed")],
    ["SAPI 5 (offline dictation)", either(report.sapi_present, "Present", "Missing")],
    [
      "Speech language data",
      languages.length > 0 ? languages : html`<span class="muted small">No languages detected</span>`,
    ],
    [
      "Microsoft voice updates",
      either(report.kb5067036_installed !== false, "Up to date", "KB5067036 (Fluid Dictation) not installed"),
    ],
    ["Default microphone", report.default_mic_name || "Unknown"],
  ]);
}

function pill({ good, text }: Verdict) {
  const tone = good ? "ok" : "warn";
  return html`<span class="badge badge-${tone} voice-pill pill-${tone}">${good ? "✓" : "✗"} ${text}</span>`;
}

function recommendations(advice: string[]) {
  if (advice.length === 0) return nothing;
  return html`
    <div class="voice-diag-recos notice notice-warn">
      <strong>Recommendations:</strong>
      <ul>${advice.map((text) => html`<li>${text}</li>`)}</ul>
    </div>
  `;
}

async function open(command: string, what: string): Promise<void> {
  try {
    await invoke(command);
  } catch (error) {
    // The command's own text already begins with these words.
    const lead = `Could not open ${what}: `;
    toast(lead + errorText(error).replace(lead, ""), { kind: "error" });
  }
}
