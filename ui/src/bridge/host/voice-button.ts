import { findChatInput, writeChatInput } from "./chat-input";
import { attach, HOVER_BACKGROUND, styled } from "./elements";
import { describeError } from "./invoke";
import { invokeModule, isModuleInstalled } from "./modules";
import { showToast } from "./toast";

const STATE_ATTRIBUTE = "data-module-voice-installed";
const RECORDING = { seconds: 30, vad_enabled: true, silence_ms: 1500 };
const BACKGROUND = "rgba(20, 20, 24, 0.92)";
const STYLE = `
  position: fixed; bottom: 18px; right: 18px; z-index: 2147483646; width: 44px; height: 44px;
  border-radius: 50%; border: 1px solid rgba(255,255,255,0.18); background: ${BACKGROUND}; color: #f5f5f7;
  font-size: 20px; line-height: 1; cursor: pointer; box-shadow: 0 4px 14px rgba(0,0,0,0.45);
  backdrop-filter: blur(6px); -webkit-backdrop-filter: blur(6px); transition: transform .12s ease, background .12s ease`;

const READY = {
  title: "Voice input (click to record)",
  style: { opacity: "1", cursor: "pointer", pointerEvents: "auto" },
};
const MISSING = {
  title: "Voice module not installed — open Settings → Modules to install",
  style: { opacity: "0.4", cursor: "not-allowed", pointerEvents: "none" },
};

const hasVoice = () => isModuleInstalled("voice");

let button: HTMLButtonElement | undefined;

/** Tells a style sheet, through an attribute, whether the voice module is installed. */
export function markVoiceState(element: Element): void {
  const state = String(hasVoice());
  if (element.getAttribute(STATE_ATTRIBUTE) !== state) element.setAttribute(STATE_ATTRIBUTE, state);
}

/** Puts the one voice button on the page, in the look that goes with the module's state. */
export function ensureVoiceButton(): void {
  button ??= createButton();
  attach(button);
  markVoiceState(button);
  const look = hasVoice() ? READY : MISSING;
  if (button.title === look.title) return;
  button.title = look.title;
  Object.assign(button.style, look.style);
}

function createButton(): HTMLButtonElement {
  const element = styled("button", STYLE, "🎙");
  element.id = "vavorodo-chat-voice-btn";
  element.type = "button";
  element.setAttribute("aria-label", "Voice input");
  element.addEventListener("mouseenter", () => {
    if (hasVoice()) element.style.background = HOVER_BACKGROUND;
  });
  element.addEventListener("mouseleave", () => element.style.setProperty("background", BACKGROUND));
  element.addEventListener("click", async (event) => {
    event.preventDefault();
    event.stopPropagation();
    if (!hasVoice()) return showToast("Voice module not installed.\nOpen Settings → Modules to install.", "error");
    element.style.transform = "scale(0.95)";
    await record();
    element.style.transform = "scale(1)";
  });
  return element;
}

async function record(): Promise<void> {
  showToast("🎙 Recording… (auto-stops on silence)", "info");
  try {
    const result = await invokeModule<{ text?: string } | null>("tw_voice_transcribe", RECORDING);
    if (result?.text) await deliver(result.text);
    else showToast("🎙 No speech detected", "info");
  } catch (error) {
    showToast(`Voice failed: ${describeError(error)}`, "error");
  }
}

/** To the chat input, else to the clipboard, else on screen in full: what was said is never lost. */
async function deliver(transcript: string): Promise<void> {
  const characters = [...transcript];
  const head = (count: number) => characters.slice(0, count).join("");
  if (writeChatInput(findChatInput(), transcript)) {
    showToast(`🎙 Transcript: ${characters.length > 60 ? `${head(57)}...` : transcript}`, "ok");
    return;
  }
  try {
    await navigator.clipboard.writeText(transcript);
    showToast(`🎙 Transcript copied to clipboard:\n${head(80)}`, "ok");
  } catch {
    showToast(`🎙 Transcript: ${transcript}`, "info");
  }
}
