import { toast } from "../../components/toast";
import { reportMissingModel } from "../../components/voice-notice";
import { errorText } from "../../core/errors";
import { callModule, isModuleInstalled } from "../../core/modules";
import { ensureVoiceModel, voiceFailureNotice } from "../../core/voice-model";
import { silenceAdvice, type Transcription } from "./model";

export interface Dictation {
  /** What the button shows while it is busy; undefined once it is free again. */
  onBusy(glyph?: string): void;
  onText(text: string): void;
  retry(): void;
}

const RECORDING = { seconds: 30, vad_enabled: true, silence_ms: 1500 };
const QUOTED_CHARACTERS = 60;

/** Records one utterance with the voice module. Every outcome ends in a toast. */
export async function dictate({ onBusy, onText, retry }: Dictation): Promise<void> {
  if (!isModuleInstalled("voice")) {
    toast("Voice module not installed. Install via Settings → Modules.", { kind: "warn" });
    return;
  }
  try {
    const model = await ensureVoiceModel((progress) => onBusy(progress.startsWith("Downloading") ? "📥…" : "🎙…"));
    const notice = voiceFailureNotice(model);
    if (notice) reportMissingModel(notice, retry);
    else deliver((await callModule<Transcription | null>("tw_voice_transcribe", RECORDING)) ?? {}, onText);
  } catch (error) {
    reportFailure(errorText(error));
  } finally {
    onBusy(undefined);
  }
}

function deliver(result: Transcription, onText: (text: string) => void): void {
  const text = result.text?.trim();
  if (text) {
    onText(text);
    const more = text.length > QUOTED_CHARACTERS ? "…" : "";
    toast(`Transcript: "${text.slice(0, QUOTED_CHARACTERS)}${more}"`, { kind: "success" });
  } else if (result.warning) {
    toast(`🎙 ${result.warning}`, { kind: "warn" });
  } else {
    toast(`🎙 ${silenceAdvice(result.diagnostics ?? {})}`, { kind: "warn", duration: 8000 });
  }
}

function reportFailure(cause: string): void {
  if (/no whisper model|VELMORA_VOICE_MODEL/i.test(cause)) {
    const advice = '🎙 whisper model missing. Run Settings → Modules → Voice → "Download model".';
    toast(advice, { kind: "error", duration: 10000 });
  } else {
    toast(`🎙 transcription failed: ${cause}`, { kind: "error" });
  }
}
