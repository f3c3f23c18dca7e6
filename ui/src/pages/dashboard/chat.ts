import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { invoke } from "../../core/shell";

export interface ChatLaunch {
  /** Called once when the gateway runs but is not answering yet. */
  onSilent?(): void;
  /** Whether the chat is still to be opened once the gateway answers. */
  wanted?(): boolean;
}

/** Counts the launches, so that a later one, a restart, ends the wait of an earlier one. */
let launches = 0;

/**
 * On success the window leaves the web UI for the gateway's chat page. A gateway that runs but is not answering yet is
 * asked again until it answers, each answer to that taking a few seconds, and is started again by Tidewell once it has
 * been silent for long; meanwhile a notice says so and offers to start it again at once, as a failure's notice does.
 */
export async function launchChat({ onSilent, wanted = () => true }: ChatLaunch = {}): Promise<void> {
  const launch = ++launches;
  const current = () => launch === launches && wanted();
  let notice: number | undefined;
  while (current()) {
    let note: string | null;
    try {
      note = await invoke<string | null>("start_gateway_after_login");
    } catch (error) {
      console.error("[launchpad] start_gateway_after_login failed:", error);
      const advice = "Could not start the VavoRodo gateway. Please wait a moment and try again.";
      if (current()) offerRestart(`${advice} (${errorText(error)})`);
      return;
    }
    if (!current()) return;
    if (!note) {
      if (notice !== undefined) toast.dismiss(notice);
      return openChat();
    }
    if (notice === undefined) {
      notice = offerRestart(note, "warn");
      onSilent?.();
    }
  }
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

function offerRestart(message: string, kind: "warn" | "error" = "error"): number {
  return toast(message, { kind, sticky: true, actionLabel: "Restart VavoRodo", action: restartChat });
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
