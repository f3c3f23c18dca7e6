import { html } from "lit-html";
import { button } from "../../components/controls";
import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { optional } from "../../core/loadable";
import { CLOUD_URL } from "../../core/product";
import type { Scope } from "../../core/scope";
import { invoke, shellApi } from "../../core/shell";
import { createView } from "../../core/view";
import { labelledRows } from "./rows";

export async function mountAboutPanel(container: HTMLElement, scope: Scope): Promise<void> {
  let version = "…";
  const redraw = createView(
    scope,
    container,
    () => html`
      ${labelledRows("about", [
        ["App version", html`<span id="about-version" class="mono">${version}</span>`],
        ["Nimbra provider", html`<span class="mono">${CLOUD_URL}</span>`],
      ])}
      ${button("📁 Open data folder", openDataFolder, { kind: "link", id: "open-folder-btn" })}
    `,
  );
  version = (await optional(shellApi().app.getVersion(), "[settings] the version is unknown:")) ?? "dev";
  redraw();
}

async function openDataFolder(): Promise<void> {
  try {
    await invoke("tw_open_data_folder");
  } catch (error) {
    toast(`Could not open data folder: ${errorText(error)}`, { kind: "error" });
  }
}
