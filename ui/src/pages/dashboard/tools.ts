// The dashboard's section of cloud modules: the account's own or, while it has none, a few to start with.

import { html, nothing } from "lit-html";
import { button } from "../../components/controls";
import { changeAccountModule, listAccountModules } from "../../components/modules/account";
import { instructionsOf, moduleCard, toolRows } from "../../components/modules/card";
import { type CloudModule, listIn, moduleId, type Tool, toolName, toolsOf } from "../../components/modules/records";
import { openDashboardRunModal } from "../../components/modules/run-modal";
import { errorBox, loadingState } from "../../components/states";
import { toast } from "../../components/toast";
import { virtualList } from "../../components/virtual-list";
import { errorText } from "../../core/errors";
import { load, optional } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { featuredModules } from "./model";

const openMarketplace = () => navigate("marketplace");

export class ToolsSection {
  #modules?: { installed: CloudModule[]; featured: CloudModule[]; failure?: string };
  /** The cards that the user has folded or unfolded. */
  readonly #toggled = new Set<string>();
  readonly #changing = new Set<string>();
  readonly #latest;

  constructor(
    private readonly scope: Scope,
    private readonly redraw: () => void,
  ) {
    this.#latest = scope.latest();
  }

  /** Never fails: what cannot be had counts as empty. */
  async load(): Promise<void> {
    const listing = invoke("tw_list_marketplace_modules", { category: null, sort: "alphabetical" });
    const [own, offered] = await this.#latest(
      Promise.all([load(listAccountModules()), optional(listing, "[launchpad] marketplace fetch failed:")]),
    );
    this.#modules = {
      installed: own.status === "ready" ? own.value : [],
      featured: featuredModules(listIn<CloudModule>(offered, "modules")),
      failure: own.status === "failed" ? `Could not load your tools: ${errorText(own.error)}` : undefined,
    };
    this.#toggled.clear();
    this.#changing.clear();
    this.redraw();
  }

  view() {
    if (!this.#modules) return loadingState();
    const { installed, featured, failure } = this.#modules;
    if (installed.length > 0) {
      return html`
        ${header("Your Tools", `${installed.length} installed`, "+ Add a tool")}
        ${grid(installed, (module) => this.#installedCard(module), "Add a tool", "Browse the marketplace")}
      `;
    }
    return html`
      ${errorBox(failure)}
      ${header("Get started in 30 seconds", "", "+ Browse the marketplace")}
      <p class="tw-tools-blurb muted">Pick one of these popular tools. You can change it any time.</p>
      ${grid(featured, (module) => this.#starterCard(module), "Browse all", "See the full marketplace")}
    `;
  }

  #installedCard(module: CloudModule) {
    const id = moduleId(module);
    const toolCount = toolsOf(module).length;
    const useButton = (tool: Tool) =>
      button("Use", () => this.#use(id, tool), {
        className: "tw-tool-use",
        data: { action: "use-tool", "tool-name": toolName(tool) },
      });
    const remove = button("Remove from your tools", () => this.#change("uninstall", id), {
      kind: "link",
      className: "tw-tool-uninstall danger",
      disabled: this.#changing.has(id),
      data: { action: "uninstall" },
    });
    return moduleCard(
      module,
      { className: "tw-tool-tile", icon: "📦", ...this.#folding(id, toolCount === 1) },
      html`
        ${toolRows(module, useButton)}
        ${toolCount === 0 ? html`<p class="muted">No tools registered.</p>` : nothing}
        ${instructionsOf(module)}
        <div>${remove}</div>
      `,
    );
  }

  #starterCard(module: CloudModule) {
    const id = moduleId(module);
    const install = button("Install", () => this.#change("install", id), {
      kind: "primary",
      className: "tw-tool-install",
      busy: this.#changing.has(id) && "Installing…",
      data: { action: "install-starter" },
    });
    const options = { className: "tw-tool-tile tw-starter-card", ...this.#folding(id, false) };
    return moduleCard(module, options, [toolRows(module), instructionsOf(module), install]);
  }

  #folding(id: string, expandedAtFirst: boolean) {
    const toggle = () => {
      if (!this.#toggled.delete(id)) this.#toggled.add(id);
      this.redraw();
    };
    const expanded = this.#toggled.has(id) !== expandedAtFirst;
    return { expanded, toggle, data: { "module-id": id }, toggleAction: "toggle-card" };
  }

  async #use(id: string, tool: Tool): Promise<void> {
    try {
      // Asked afresh, because the tool's form may have changed since the page was drawn.
      const module = (await this.scope.guard(listAccountModules())).find((entry) => moduleId(entry) === id);
      if (module) openDashboardRunModal(this.scope, module, { toolName: toolName(tool) });
    } catch (error) {
      toast(`Failed to load module: ${errorText(error)}`);
    }
  }

  async #change(change: "install" | "uninstall", id: string): Promise<void> {
    this.#changing.add(id);
    this.redraw();
    if (await changeAccountModule(change, id)) {
      toast(`${change === "install" ? "Installed" : "Removed"} ${id}.`);
      return this.load();
    }
    this.#changing.delete(id);
    this.redraw();
  }
}

function header(title: string, count: string, link: string) {
  return html`
    <div class="tw-tools-header row">
      <h2>${title}</h2>
      <span class="tw-tools-count grow muted small">${count}</span>
      <button type="button" class="back-link tw-link" data-action="add-tool" @click=${openMarketplace}>${link}</button>
    </div>
  `;
}

/** What a row of folded cards takes, until it is measured. */
const CARD_HEIGHT = 168;

/** The cards, and last the tile that leads to the marketplace. */
function grid(modules: CloudModule[], card: (module: CloudModule) => unknown, addTitle: string, addDetail: string) {
  const add = html`
    <button type="button" class="tile tw-tool-tile tw-tool-add" data-action="add-tool" @click=${openMarketplace}>
      <span class="tw-tool-add-icon muted" aria-hidden="true">＋</span>
      <span class="tw-tool-name">${addTitle}</span>
      <span class="muted small">${addDetail}</span>
    </button>
  `;
  return virtualList<CloudModule | undefined>({
    items: [...modules, undefined],
    key: (module, index) => (module ? moduleId(module) || index : "add"),
    estimate: () => CARD_HEIGHT,
    className: "tw-tools-grid grid",
    label: "Tools",
    grid: true,
    place: (module, index) => (module ? { position: index + 1, size: modules.length } : undefined),
    row: (module) => (module ? card(module) : add),
  });
}
