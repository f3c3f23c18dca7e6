import { toast } from "../components/toast";
import { showLastInstall } from "../components/upgrades/panel";
import { errorText } from "./errors";
import { initModuleRuntime, reapplyUiHooks } from "./modules";
import { showFatal } from "./navigation";
import { onNotice } from "./notices";
import type { PageParams } from "./page";
import { beginSession, mountLogin } from "./session";
import { invoke, listen } from "./shell";

/** Leaves the splash for the fatal screen, the login page, a requested overlay or the dashboard. */
export async function boot(): Promise<void> {
  // Pages, folders and files are handed to the system's opener and left to it; only its end tells of a failure.
  listen<{ message: string }>("tw:open-failed", ({ payload }) => toast(payload.message, { kind: "error" })).catch(
    (error) => console.warn("[boot] cannot hear of failed opens:", error),
  );
  // Once for each time, and kept until it is read: what was set aside may hold what the user wants back.
  onNotice<{ file: string; backup?: string }>("tw:settings-set-aside", ({ file, backup }) =>
    toast(
      backup
        ? `${file} could not be read as settings, so it was written afresh. What it held is kept in ${backup}.`
        : `${file} was empty, so it was written afresh; any settings and sign-in that it held are lost.`,
      { kind: "warn", sticky: true },
    ),
  );
  // Told at the start, on the sign-in page where it leaves the user; the sign-in writes the file afresh.
  onNotice<{ file: string }>("tw:settings-emptied", ({ file }) =>
    toast(`${file} is empty: the sign-in and any settings that it held are lost. Signing in writes it afresh.`, {
      kind: "warn",
      sticky: true,
    }),
  );
  let report: { needs_nimbra_login: boolean };
  try {
    // At once: each is a round trip to the window, and the first page waits for both.
    [report] = await Promise.all([invoke<typeof report>("first_run_report"), initModuleRuntime()]);
    Object.assign(window, { __TW_REAPPLY_UI_HOOKS__: reapplyUiHooks });
    showLastInstall().catch((error) => console.warn("[boot] cannot tell how the last update went:", error));
  } catch (error) {
    showFatal(`Could not check TW status: ${errorText(error)}\n\nTry restarting TW.`);
    return;
  }

  const autoOpenOverlay = requestedOverlay();
  if (report.needs_nimbra_login) mountLogin();
  else if (autoOpenOverlay) beginSession("terminal", { autoOpenOverlay });
  else beginSession("dashboard");
}

function requestedOverlay(): PageParams["autoOpenOverlay"] {
  return /twAutoOpen=(secrets|attach)/.exec(location.hash)?.[1] as PageParams["autoOpenOverlay"];
}
