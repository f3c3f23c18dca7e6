import { html, nothing } from "lit-html";
import { badge, button, iconButton } from "../../components/controls";
import { instructionsOf, moduleCard, toolRows } from "../../components/modules/card";
import { moduleId } from "../../components/modules/records";
import { pageFrame } from "../../components/page-frame";
import { emptyState, errorBox, loadingState } from "../../components/states";
import { virtualList } from "../../components/virtual-list";
import { type Category, type ListingEntry, ratingText, SORT_ORDERS, type SortOrder } from "./model";

export interface MarketplaceState {
  categories: Category[];
  /** Absent while they load. */
  modules?: ListingEntry[];
  /** Why there are none. */
  failure?: string;
  installed: Set<string>;
  /** Null for all. */
  category: string | null;
  sort: SortOrder;
  expanded: Set<string>;
  /** The module being installed or uninstalled. */
  changing?: string;
  notice?: string;
}

export interface MarketplaceActions {
  back(): void;
  setCategory(id: string | null): void;
  setSort(order: SortOrder): void;
  toggle(id: string): void;
  setInstalled(id: string, wanted: boolean): void;
  dismissNotice(): void;
}

const MOST_TAGS = 4;

export function marketplaceView(state: MarketplaceState, actions: MarketplaceActions) {
  return pageFrame(
    {
      title: "Marketplace",
      subtitle: "Browse and install modules from the Nimbra catalog.",
      back: { onClick: actions.back, text: "← Back", className: "tw-back-btn", data: { action: "back" } },
      width: "wide",
      className: "tw-mkt-page",
      classes: { header: "tw-page-header" },
    },
    html`
      ${state.notice ? notice(state.notice, actions) : nothing}
      <div class="tw-mkt-layout">
        ${sidebar(state, actions)}
        <div class="tw-mkt-main stack">
          ${toolbar(state, actions)}
          <div id="tw-mkt-results" class="tw-mkt-results">${results(state, actions)}</div>
        </div>
      </div>
    `,
  );
}

function notice(text: string, { dismissNotice }: MarketplaceActions) {
  return html`
    <div id="tw-mkt-notice" class="tw-mkt-notice notice notice-warn row" role="status">
      <span class="grow">⚠️ ${text}</span>
      ${iconButton("×", "Dismiss", dismissNotice, {
        className: "tw-mkt-notice-dismiss",
        data: { action: "dismiss-notice" },
      })}
    </div>
  `;
}

function sidebar({ categories, category }: MarketplaceState, { setCategory }: MarketplaceActions) {
  const row = ({ id, name, count }: Category) => {
    const active = id === (category ?? "");
    return html`
      <button
        type="button"
        class="tw-mkt-cat ${active ? "active" : ""}"
        data-action="set-category"
        data-cat=${id}
        aria-pressed=${active}
        @click=${() => setCategory(id || null)}
      >
        <span class="truncate">${name}</span>
        ${count == null ? nothing : html`<span class="tw-mkt-count muted small">${count}</span>`}
      </button>
    `;
  };
  return html`
    <aside class="tw-mkt-sidebar stack">
      <h2>Categories</h2>
      <nav class="tw-mkt-cats">${[{ id: "", name: "All" }, ...categories].map(row)}</nav>
    </aside>
  `;
}

function toolbar({ sort }: MarketplaceState, { setSort }: MarketplaceActions) {
  const chips = SORT_ORDERS.map(
    ({ id, label }) => html`<button
      type="button"
      class="tw-mkt-sort chip ${id === sort ? "active" : ""}"
      data-action="set-sort"
      data-sort=${id}
      aria-pressed=${id === sort}
      @click=${() => setSort(id)}
    >${label}</button>`,
  );
  return html`<div class="tw-mkt-toolbar row"><span class="muted">Sort:</span>${chips}</div>`;
}

/** What a row of folded cards takes, until it is measured. */
const CARD_HEIGHT = 190;

function results(state: MarketplaceState, actions: MarketplaceActions) {
  if (!state.modules) return loadingState("Loading…", "tw-mkt-loading");
  if (state.failure) return errorBox(state.failure);
  if (state.modules.length === 0) {
    return emptyState({
      icon: "🪹",
      title: "No modules match your selection.",
      detail: "Try a different category or sort.",
      className: "tw-mkt-empty",
    });
  }
  return virtualList<ListingEntry>({
    items: state.modules,
    key: (module, index) => moduleId(module) || index,
    estimate: () => CARD_HEIGHT,
    className: "tw-mkt-grid grid",
    label: "Modules",
    grid: true,
    row: (module) => card(module, state, actions),
  });
}

function card(module: ListingEntry, state: MarketplaceState, { toggle, setInstalled }: MarketplaceActions) {
  const id = moduleId(module);
  const installed = module.installed === true || state.installed.has(id);
  const version = (installed && module.installed_version) || module.version;
  const category = module.category || module.categories?.[0];
  const tags = Array.isArray(module.tags) ? module.tags.slice(0, MOST_TAGS) : [];
  const change = button(installed ? "Installed ✓" : "Install", () => setInstalled(id, !installed), {
    kind: installed ? "secondary" : "primary",
    className: `tw-mkt-btn tw-mkt-btn-${installed ? "installed" : "install"}`,
    title: installed ? "Uninstall" : undefined,
    disabled: state.changing === id,
    data: { action: installed ? "uninstall" : "install", id },
  });
  return moduleCard(
    module,
    {
      className: "modules-card modules-card-available tw-mkt-card",
      data: { id },
      toggleAction: "toggle-mkt-card",
      headClassName: "modules-card-head",
      expanded: state.expanded.has(id),
      toggle: () => toggle(id),
      status: installed ? badge("Installed", "ok") : nothing,
    },
    html`
      <div class="muted">
        <div>by ${module.publisher || module.author || "Unknown"}${version ? ` · v${version}` : ""}</div>
        ${category ? html`<div>${category}</div>` : nothing}
      </div>
      ${figures(module)}
      <div class="row" ?hidden=${tags.length === 0}>${tags.map((tag) => html`<span class="tw-mkt-tag badge">${tag}</span>`)}</div>
      ${toolRows(module)}
      ${instructionsOf(module)}
      <div class="modules-card-actions">${change}</div>
    `,
  );
}

function figures(module: ListingEntry) {
  const rating = module.rating ?? module.avg_rating;
  const stars = ratingText(rating);
  const installs = module.download_count ?? module.installs;
  if (!stars && installs == null) return nothing;
  return html`
    <div class="tw-mkt-card-meta row">
      ${stars ? html`<span class="tw-mkt-rating" title=${String(rating)}>${stars}</span>` : nothing}
      ${installs == null ? nothing : html`<span class="muted">${installs} installs</span>`}
    </div>
  `;
}
