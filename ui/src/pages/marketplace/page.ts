import { changeAccountModule, listAccountModules } from "../../components/modules/account";
import { listIn, moduleId } from "../../components/modules/records";
import { toast } from "../../components/toast";
import { errorText } from "../../core/errors";
import { load, optional } from "../../core/loadable";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { categoriesIn, type ListingEntry, noticeIn } from "./model";
import { type MarketplaceActions, type MarketplaceState, marketplaceView } from "./view";
import "./style.css";

export const marketplacePage: Page = { id: "marketplace", mount };

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: MarketplaceState = {
    categories: [],
    installed: new Set(),
    category: null,
    sort: "top_rated",
    expanded: new Set(),
  };
  const actions: MarketplaceActions = {
    back: options.onBackToDashboard,
    setCategory(category) {
      state.category = category;
      loadInstalled();
      loadListing();
    },
    setSort(sort) {
      state.sort = sort;
      loadListing();
    },
    toggle(id) {
      if (!state.expanded.delete(id)) state.expanded.add(id);
      redraw();
    },
    dismissNotice() {
      state.notice = undefined;
      redraw();
    },
    setInstalled,
  };
  const redraw = createView(scope, container, () => marketplaceView(state, actions));
  const latestListing = scope.latest();
  const latestInstalled = scope.latest();
  await Promise.all([loadCategories(), loadInstalled(), loadListing()]);

  async function loadCategories(): Promise<void> {
    state.categories = categoriesIn(await optional(invoke("tw_list_categories"), "[marketplace] categories failed:"));
    redraw();
  }

  async function loadInstalled(): Promise<void> {
    const modules = await optional(latestInstalled(listAccountModules()), "[marketplace] installed failed:");
    state.installed = new Set(modules?.map(moduleId));
    redraw();
  }

  async function loadListing(): Promise<void> {
    const { category, sort } = state;
    state.modules = undefined;
    state.expanded.clear();
    redraw();
    const outcome = await load(latestListing(invoke("tw_list_marketplace_modules", { category, sort })));
    state.failure = outcome.status === "failed" ? `Marketplace load failed: ${errorText(outcome.error)}` : undefined;
    if (state.failure) toast(state.failure);
    const answer = outcome.status === "ready" ? outcome.value : undefined;
    state.modules = listIn<ListingEntry>(answer, "modules", "items");
    state.notice = noticeIn(answer);
    redraw();
  }

  async function setInstalled(id: string, wanted: boolean): Promise<void> {
    if (state.changing !== undefined) return;
    state.changing = id;
    redraw();
    if (await changeAccountModule(wanted ? "install" : "uninstall", id)) {
      toast(`${wanted ? "Installed" : "Uninstalled"} ${id}.`);
      if (wanted) state.installed.add(id);
      else state.installed.delete(id);
      // The listing's own flag is older than this change.
      for (const module of state.modules ?? []) if (moduleId(module) === id) module.installed = wanted;
    }
    state.changing = undefined;
    redraw();
  }
}
