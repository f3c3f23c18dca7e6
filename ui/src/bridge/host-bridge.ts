// Runs in every top-level document. The gateway's chat page knows nothing of Tidewell: this script gives it the way
// back to the dashboard, voice input and access to modules.

import { ensureBackPill } from "./host/back-pill";
import { bridgeInvoke } from "./host/invoke";
import { invokeModule, isModuleInstalled, watchModules } from "./host/modules";
import { showToast } from "./host/toast";
import { ensureVoiceButton, markVoiceState } from "./host/voice-button";
import type { HostBridge } from "./types";

const CHAT_HOST = "127.0.0.1:28789";
const RESTORE_PERIOD_MS = 250;

/** Tidewell's failure page, which may stand under the chat's address and has its own way back. */
const isFailurePage = () => document.querySelector('meta[name="tidewell-page"][content="load-failed"]') !== null;

const isChatPage = () => location.host === CHAT_HOST && !isFailurePage();

function showChatControls(): void {
  // Before the document has been read, a failure page looks like the chat's.
  if (!isChatPage()) return;
  ensureBackPill();
  ensureVoiceButton();
}

function syncVoiceButtons(): void {
  for (const element of document.querySelectorAll("[data-module-voice-installed]")) markVoiceState(element);
  if (isChatPage()) ensureVoiceButton();
}

const bridge: HostBridge = { hosted: Boolean(window.__TIDEWELL_INTERNALS__ ?? window.__TIDEWELL__), isChatPage };
window.__vavorodoHostBridge = bridge;

if (bridge.hosted) {
  bridge.invoke = bridgeInvoke;
  bridge.isModuleInstalled = isModuleInstalled;
  bridge.invokeModule = invokeModule;
  bridge.closeOverlay = () => bridgeInvoke("tw_close_overlay", {});
  watchModules(syncVoiceButtons);

  // The chat page may redraw its whole body and tells nobody. A document's host never changes, so no other page
  // needs the timer.
  if (isChatPage()) {
    document.addEventListener("DOMContentLoaded", showChatControls, { once: true });
    setInterval(showChatControls, RESTORE_PERIOD_MS);
    // A link of the chat that went to the browser may fail to open only later; the web UI says so by itself.
    window.__TIDEWELL__?.event
      ?.listen<{ message?: string } | null>("tw:open-failed", ({ payload }) => {
        if (payload?.message) showToast(payload.message, "error");
      })
      .catch(() => {});
  }
}
