import { errorText } from "../../core/errors";
import type { Page, PaletteItem } from "../../core/page";
import { invoke } from "../../core/shell";
import { toast } from "../toast";
import { showShortcuts } from "./shortcuts";

/** The pages' own items and those that belong to no page. The long tail of extras comes last. */
export function paletteItems(pages: readonly Page[], onSignedOut: () => void): PaletteItem[] {
  const items = [...pages.flatMap((page) => page.paletteItems ?? []), ...generalItems(onSignedOut)];
  const isExtra = (item: PaletteItem) => item.category === "Extras";
  return [...items.filter((item) => !isExtra(item)), ...items.filter(isExtra)];
}

function generalItems(onSignedOut: () => void): PaletteItem[] {
  return [
    {
      id: "page.vavorodo.windows",
      label: "Tidewell · Chat",
      category: "Page",
      icon: "🌊",
      keywords: ["chat", "window", "vavorodo", "main"],
      run: openChat,
    },
    {
      id: "action.refresh-tier",
      label: "Refresh tier",
      category: "Action",
      icon: "🔄",
      keywords: ["tier", "plan", "subscription", "reload"],
      run: () => perform("tw_refresh_tier", "Refresh failed", () => toast("Tier refreshed.")),
    },
    {
      id: "action.open-data-folder",
      label: "Open TW data folder",
      category: "Action",
      icon: "📂",
      keywords: ["data", "folder", "files", "appdata", "config"],
      run: () => perform("tw_open_data_folder", "Open failed", () => toast("Opened in file explorer.")),
    },
    {
      id: "action.toggle-theme-hint",
      label: "Show keyboard shortcuts",
      category: "Help",
      icon: "❓",
      keywords: ["help", "shortcuts", "keys", "how"],
      run: showShortcuts,
    },
    {
      id: "action.sign-out",
      label: "Sign out",
      category: "Action",
      icon: "🚪",
      keywords: ["logout", "signout", "exit"],
      run: () =>
        confirm("Sign out of Tidewell? You'll need to log in again.") &&
        perform("nimbra_logout", "Sign out failed", onSignedOut),
    },
  ];
}

async function openChat(): Promise<void> {
  try {
    // A note says that the gateway runs but is not answering yet: the chat would not open.
    const note = await invoke<string | null>("start_gateway_after_login");
    if (note) throw new Error(note);
    await invoke("vavorodo_open_window");
  } catch (error) {
    console.error("[palette] vavorodo failed:", error);
    alert(`Could not open Tidewell chat: ${errorText(error)}`);
  }
}

// The palette has closed by the time a command answers, so its status line would tell nobody.
function perform(command: string, failure: string, onSuccess: () => unknown): Promise<unknown> {
  return invoke(command).then(onSuccess, (error) => toast(`${failure}: ${errorText(error)}`, { kind: "error" }));
}
