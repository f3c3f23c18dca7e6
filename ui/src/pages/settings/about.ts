import { html } from "lit-html";
import { button } from "../../components/controls";
import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { optional } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { invoke, shellApi } from "../../core/shell";
import { createView } from "../../core/view";
import { labelledRows } from "./rows";

export async function mountAboutPanel(container: HTMLElement, scope: Scope): Promise<void> {
  let version = "…";
  // The address that sign-in uses, as the login page and the account name it: never the built-in one in its place.
  let provider = "…";
  const redraw = createView(
    scope,
    container,
    () => html`
      ${labelledRows("about", [
        ["App version", html`<span id="about-version" class="mono">${version}</span>`],
        ["Nimbra provider", html`<span id="about-provider" class="mono">${provider}</span>`],
      ])}
      ${button("📁 Open data folder", openDataFolder, { kind: "link", id: "open-folder-btn" })}
    `,
  );
  const [shownVersion, endpoint] = await Promise.all([
    optional(shellApi().app.getVersion(), "[settings] the version is unknown:"),
    optional(scope.invoke<string>("nimbra_login_endpoint"), "[settings] the sign-in address is unknown:"),
  ]);
  version = shownVersion ?? "dev";
  provider = endpoint || "—";
  redraw();
}

async function openDataFolder(): Promise<void> {
  try {
    await invoke("tw_open_data_folder");
  } catch (error) {
    toast(`Could not open data folder: ${errorText(error)}`, { kind: "error" });
  }
}
