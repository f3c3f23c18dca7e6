import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { invoke } from "../../core/shell";

/** On success the window leaves the web UI for the gateway's chat page. A failure ends in a toast. */
export async function launchChat(): Promise<void> {
  try {
    await invoke("start_gateway_after_login");
  } catch (error) {
    console.error("[launchpad] start_gateway_after_login failed:", error);
    const advice = "Could not start the VavoRodo gateway. Please wait a moment and try again.";
    toast(`${advice} (${errorText(error)})`, { kind: "error" });
    return;
  }
  toast("Opening chat…");
  try {
    await invoke("vavorodo_open_window");
  } catch (error) {
    toast(openFailureText(errorText(error)), { kind: "error" });
  }
}

function openFailureText(cause: string): string {
  return /too long to open/i.test(cause)
    ? "The chat window is taking a while to open. The gateway is running — please wait a moment and try again."
    : `Could not open chat window: ${cause}`;
}
