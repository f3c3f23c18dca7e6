import { html, nothing } from "lit-html";
import { join } from "lit-html/directives/join.js";
import { badge, button } from "../../components/controls";
import { emptyState, whenLoaded } from "../../components/states";
import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { LOADING, type Loadable, load } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import { detectOs } from "../../core/os";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";

interface ModuleEntry {
  id: string;
  name: string;
  subtitle?: string | null;
  version?: string;
  description?: string;
  author?: string | null;
  publisher_icon?: string | null;
  commands: { command: string }[];
  ui_hooks: string[];
}

const MODULES_FOLDER =
  detectOs() === "windows"
    ? "%APPDATA%\\com.velmoracloud.tidewell\\modules\\"
    : "~/.local/share/com.velmoracloud.tidewell/modules/";

export async function mountModulesPanel(container: HTMLElement, scope: Scope): Promise<void> {
  let modules: Loadable<ModuleEntry[]> = LOADING;
  const leaving = new Set<string>();
  const redraw = createView(scope, container, () => [
    whenLoaded(modules, { loading: "Loading modules…", failed: "Could not list modules" }, (list) => {
      const cards = list.map((module) => moduleCard(module, leaving.has(module.id), uninstall));
      return list.length === 0 ? noModules() : html`<div class="modules-list stack">${cards}</div>`;
    }),
    catalogLink(),
  ]);
  await refresh();

  async function refresh(): Promise<void> {
    modules = await load(scope.invoke<ModuleEntry[]>("tw_module_list"));
    redraw();
  }

  async function uninstall(id: string): Promise<void> {
    if (!confirm(`Uninstall module "${id}"?`)) return;
    leaving.add(id);
    redraw();
    try {
      await invoke("tw_module_uninstall", { id });
      toast(`Module "${id}" uninstalled`);
      await refresh();
    } catch (error) {
      toast(`Module uninstall failed: ${errorText(error)}`, { kind: "error", duration: 8000 });
    }
    leaving.delete(id);
    redraw();
  }
}

// Wherever a module is missed, the user is sent here to install it.
function catalogLink() {
  return button("🧩 Browse add-on modules", () => navigate("modules"), { kind: "link", id: "browse-modules-btn" });
}

function noModules() {
  return emptyState({
    className: "modules-empty",
    title: "No modules registered yet.",
    detail: html`Modules live in <code>${MODULES_FOLDER}</code>.`,
  });
}

function moduleCard(module: ModuleEntry, busy: boolean, uninstall: (id: string) => void) {
  const { id, name, subtitle, version, description, author, publisher_icon: icon } = module;
  const commands = module.commands.map(({ command }) => command);
  return html`
    <div class="module-card settings-module stack" data-module-id=${id} data-installed="true">
      <div class="row">
        ${icon ? html`<img class="module-card-icon" src=${icon} alt="" />` : nothing}
        <div class="grow">
          <h3>${name || id}</h3>
          ${subtitle ? html`<span class="muted small">${subtitle}</span>` : nothing}
        </div>
        <span class="module-status is-installed">${badge("Installed", "ok")}</span>
      </div>
      ${description ? html`<p class="muted small">${description}</p>` : nothing}
      <p class="small">
        <span class="muted">Version</span> <span class="mono">${version || "—"}</span>
        ${author ? html`<span class="muted">· by</span> ${author}` : nothing}
      </p>
      ${codeRow("Commands", commands)}
      ${codeRow("UI hooks", module.ui_hooks)}
      <div>
        <button
          type="button"
          class="link-button danger"
          data-action="uninstall"
          data-module-id=${id}
          ?disabled=${busy}
          @click=${() => uninstall(id)}
        >Uninstall</button>
      </div>
    </div>
  `;
}

function codeRow(label: string, values: string[]) {
  if (values.length === 0) return nothing;
  const codes = values.map((value) => html`<code>${value}</code>`);
  return html`<p class="small"><span class="muted">${label}</span> ${join(codes, ", ")}</p>`;
}
