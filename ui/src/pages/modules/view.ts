import { html, nothing } from "lit-html";
import { badge, button } from "../../components/controls";
import { pageFrame } from "../../components/page-frame";
import { loadingState } from "../../components/states";
import { isModuleInstalled } from "../../core/modules";
import { OS_NAME } from "../../core/os";
import { CATALOG, type CatalogEntry, type DamagedModule, VOICE_ID } from "./model";

export interface ModulesState {
  loaded: boolean;
  /** What the button of each busy module says. */
  busy: Map<string, string>;
  /** Whether the voice module has its model; absent until that is known. */
  modelReady?: boolean;
  damaged: DamagedModule[];
}

export interface ModulesActions {
  back(): void;
  install(entry: CatalogEntry): void;
  open(entry: CatalogEntry): void;
  downloadModel(): void;
  help(entry: CatalogEntry): void;
  reinstall(entry: CatalogEntry): void;
  remove(module: DamagedModule): void;
}

const STATUS_BADGES = {
  installed: badge("Installed", "ok"),
  available: badge("Available", "info"),
  coming_soon: badge("Coming Soon"),
};

export function modulesView(state: ModulesState, actions: ModulesActions) {
  return pageFrame(
    {
      title: "🧩 Add-On Modules",
      subtitle: "Extend Tidewell with optional sidecar add-ons",
      back: { onClick: actions.back, id: "modules-back" },
      width: "wide",
      className: "page-modules",
      label: "Add-On Modules catalog",
      classes: { header: "modules-page-header" },
    },
    html`
      <p class="modules-intro" hidden></p>
      ${state.damaged.length === 0 ? nothing : damagedList(state, actions)}
      <div id="modules-grid" class="modules-grid grid">
        ${state.loaded ? CATALOG.map((entry) => card(entry, state, actions)) : loadingState("Loading modules…")}
      </div>
      <footer class="modules-footer muted small">
        Manage installed modules under <strong>Settings → Modules</strong>. Uninstall from there to remove a module's
        files.
      </footer>
    `,
  );
}

function card(entry: CatalogEntry, state: ModulesState, actions: ModulesActions) {
  const status = entry.status === "available" && isModuleInstalled(entry.id) ? "installed" : entry.status;
  const modelReady = entry.id === VOICE_ID && status === "installed" ? state.modelReady : undefined;
  const busy = state.busy.get(entry.id);
  const mainButton = {
    installed: () =>
      button("Open", () => actions.open(entry), {
        className: "modules-cta modules-cta-open",
        data: { action: "open", "module-id": entry.id, "hook-location": entry.hookLocation ?? "settings" },
      }),
    available: () =>
      button("Install", () => actions.install(entry), {
        kind: "primary",
        className: "modules-cta modules-cta-install",
        busy,
        data: { action: "install", "module-id": entry.id },
      }),
    coming_soon: comingSoonButton,
  }[status];
  return html`
    <article class="card stack modules-card modules-card-${status}" data-module-id=${entry.id} data-status=${status}>
      <div class="modules-card-head">
        <span class="module-icon modules-icon" aria-hidden="true">${entry.icon}</span>
        <div class="grow">
          <h2 class="modules-card-name">${entry.name}</h2>
          <span class="modules-card-publisher muted small">by ${entry.publisher}</span>
        </div>
        <span class="modules-status modules-status-${status}">${STATUS_BADGES[status]}</span>
      </div>
      <p class="modules-card-desc muted">${entry.description}</p>
      ${modelReady === undefined ? nothing : html`<div class="modules-card-pills">${modelPill(modelReady)}</div>`}
      <div class="modules-card-meta row">
        <span class="modules-version mono muted small">v${entry.version}</span>
        ${entry.tags.length === 0 ? nothing : html`<span class="modules-card-tags row">${entry.tags.map(tagBadge)}</span>`}
      </div>
      <div class="modules-card-actions row">
        ${mainButton()}
        ${modelReady === false ? downloadButton(busy, actions) : nothing}
        ${helpButton(entry, actions)}
      </div>
    </article>
  `;
}

function damagedList(state: ModulesState, actions: ModulesActions) {
  return html`
    <section class="modules-damaged stack" aria-label="Damaged modules">
      <h2 class="modules-damaged-title">Damaged modules</h2>
      <p class="muted small">These cannot run: their installer.json could not be read. Install them again, or remove them.</p>
      ${state.damaged.map((module) => damagedCard(module, state, actions))}
    </section>
  `;
}

function damagedCard(module: DamagedModule, state: ModulesState, actions: ModulesActions) {
  const entry = CATALOG.find(({ id, downloadUrl }) => id === module.id && downloadUrl);
  const busy = state.busy.get(module.id);
  const reinstall = (found: CatalogEntry) =>
    button("Install again", () => actions.reinstall(found), {
      kind: "primary",
      className: "modules-cta modules-cta-reinstall",
      busy,
      data: { action: "reinstall", "module-id": module.id },
    });
  return html`
    <article class="card stack modules-card modules-card-damaged" data-module-id=${module.id} data-status="damaged">
      <div class="modules-card-head">
        <span class="module-icon modules-icon" aria-hidden="true">${entry?.icon ?? "🧩"}</span>
        <div class="grow">
          <h3 class="modules-card-name">${entry?.name ?? module.id}</h3>
          <span class="modules-card-dir mono muted small">${module.install_dir}</span>
        </div>
        <span class="modules-status modules-status-damaged">${badge("Damaged", "error")}</span>
      </div>
      <p class="modules-card-desc modules-damaged-error">${module.error}</p>
      <div class="modules-card-actions row">
        ${entry ? reinstall(entry) : nothing}
        ${button("Remove", () => actions.remove(module), {
          kind: "danger",
          className: "modules-cta modules-cta-remove",
          disabled: Boolean(busy),
          data: { action: "remove", "module-id": module.id },
        })}
      </div>
    </article>
  `;
}

function tagBadge(tag: string) {
  return html`<span class="modules-tag badge">${tag}</span>`;
}

function helpButton(entry: CatalogEntry, actions: ModulesActions) {
  return html`<button
    type="button"
    class="modules-help-btn link-button"
    data-action="help"
    data-module-id=${entry.id}
    aria-label="Help for ${entry.name}"
    title="Show usage help (Terminal, Chat, ${OS_NAME} UI)"
    @click=${() => actions.help(entry)}
  >❔ Help</button>`;
}

function modelPill(ready: boolean) {
  return ready
    ? html`<span class="modules-pill modules-pill-ok badge badge-ok" title="Whisper model is loaded and ready.">whisper ready</span>`
    : html`<span class="modules-pill modules-pill-warn badge badge-warn" title="Run tw_voice_check after the model is downloaded."
        >whisper model missing</span>`;
}

function downloadButton(busy: string | undefined, { downloadModel }: ModulesActions) {
  return button("Download model", downloadModel, {
    kind: "primary",
    className: "modules-cta modules-cta-secondary modules-cta-download-model",
    title: "Download the whisper model (~141 MB) so voice transcription works.",
    busy,
    data: { action: "download-model", "module-id": "voice" },
  });
}

function comingSoonButton() {
  return html`<button
    type="button"
    class="secondary-button modules-cta modules-cta-coming"
    title="This module is in development. Subscribe to updates from the Plans & Pricing page."
    aria-label="Coming soon — this module is in development"
    disabled
  >Coming Soon</button>`;
}
