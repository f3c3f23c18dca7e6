import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { invoke } from "../../core/shell";

/**
 * On success the window leaves the web UI for the gateway's chat page, unless the gateway had to be started again:
 * then a notice says so, and opens the chat when the user has read it. A failure ends in a notice that offers to start
 * the gateway again.
 */
export async function launchChat(): Promise<void> {
  let note: string | null;
  try {
    note = await invoke<string | null>("start_gateway_after_login");
  } catch (error) {
    console.error("[launchpad] start_gateway_after_login failed:", error);
    const advice = "Could not start the VavoRodo gateway. Please wait a moment and try again.";
    offerRestart(`${advice} (${errorText(error)})`);
    return;
  }
  if (note) {
    toast(note, { kind: "warn", sticky: true, actionLabel: "Open chat", action: openChat });
    return;
  }
  await openChat();
}

async function openChat(): Promise<void> {
  toast("Opening chat…");
  try {
    await invoke("vavorodo_open_window");
  } catch (error) {
    offerRestart(openFailureText(errorText(error)));
  }
}

function openFailureText(cause: string): string {
  return /too long to open/i.test(cause)
    ? "The chat window is taking a while to open. The gateway is running — please wait a moment and try again."
    : `Could not open chat window: ${cause}`;
}

function offerRestart(message: string): void {
  toast(message, { kind: "error", sticky: true, actionLabel: "Restart VavoRodo", action: restartChat });
}

async function restartChat(): Promise<void> {
  toast("Restarting VavoRodo…");
  try {
    await invoke("tw_refresh_gateway");
  } catch (error) {
    offerRestart(`Could not restart the VavoRodo gateway: ${errorText(error)}`);
    return;
  }
  await launchChat();
}
