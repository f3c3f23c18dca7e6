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
 * The notice that the gateway is not answering yet. It belongs to the launches, not to a page: it stays while that is
 * true, wherever the user goes, and a later launch takes it over from the one before.
 */
let silentNotice: number | undefined;

/**
 * On success the window leaves the web UI for the gateway's chat page. A gateway that runs but is not answering yet is
 * asked again until it answers, each answer to that taking a few seconds, and is started again by Tidewell once it has
 * been silent for long; meanwhile a notice says so and offers to start it again at once, as a failure's notice does.
 * Once the chat is no longer wanted, the gateway is still asked while the notice stands, so that it goes as soon as the
 * gateway answers, has been started again or has failed.
 */
export async function launchChat({ onSilent, wanted = () => true }: ChatLaunch = {}): Promise<void> {
  const launch = ++launches;
  const latest = () => launch === launches;
  const current = () => latest() && wanted();
  let told = false;
  const noticeShown = () => silentNotice !== undefined && toast.isShown(silentNotice);
  while (current() || (latest() && noticeShown())) {
    let note: string | null;
    try {
      note = await invoke<string | null>("start_gateway_after_login");
    } catch (error) {
      console.error("[launchpad] start_gateway_after_login failed:", error);
      if (latest()) endSilentNotice();
      const advice = "Could not start the VavoRodo gateway. Please wait a moment and try again.";
      if (current()) offerRestart(`${advice} (${errorText(error)})`);
      return;
    }
    if (!latest()) return;
    if (!note) {
      endSilentNotice();
      return current() ? openChat() : undefined;
    }
    if (!noticeShown()) {
      // Dismissed by the user, who is no longer waiting for the chat either.
      if (!current()) return;
      silentNotice = offerRestart(note, "warn");
    }
    if (!told && current()) {
      told = true;
      onSilent?.();
    }
  }
}

function endSilentNotice(): void {
  if (silentNotice !== undefined) toast.dismiss(silentNotice);
  silentNotice = undefined;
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
