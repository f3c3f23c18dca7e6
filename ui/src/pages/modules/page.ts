import { openModuleHelp } from "../../components/modules/help";
import { toast } from "../../components/toast";
import { reportMissingModel } from "../../components/voice-notice";
import { errorText } from "../../core/errors";
import { installModuleFromUrl, isModuleInstalled } from "../../core/modules";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { checkVoiceModel, ensureVoiceModel, voiceFailureNotice } from "../../core/voice-model";
import { type CatalogEntry, type DamagedModule, VOICE_ID } from "./model";
import { type ModulesActions, type ModulesState, modulesView } from "./view";
import "./style.css";

export const modulesPage: Page = {
  id: "modules",
  label: "Add-On Modules",
  icon: "🧩",
  // This page is the only place that installs the voice module, so the palette leads to it too.
  paletteItems: [
    {
      id: "page.modules",
      label: "Add-On Modules",
      category: "Page",
      icon: "🧩",
      keywords: ["install", "voice", "sidecar", "catalog"],
      run: () => navigate("modules"),
    },
  ],
  mount,
};

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: ModulesState = { loaded: false, busy: new Map(), damaged: [] };
  const actions: ModulesActions = {
    back: options.onBackToDashboard,
    install,
    open,
    downloadModel,
    help: (entry) => openModuleHelp(scope, entry.id, entry),
    reinstall,
    remove,
  };
  const redraw = createView(scope, container, () => modulesView(state, actions));
  const latestCheck = scope.latest();
  const latestDamaged = scope.latest();
  scope.on(window, "tw:module-installed", refresh);
  scope.on(window, "tw:module-uninstalled", refresh);
  state.loaded = true;
  await refresh();

  async function refresh(): Promise<void> {
    state.modelReady = undefined;
    redraw();
    void listDamaged();
    if (!isModuleInstalled(VOICE_ID)) return;
    state.modelReady = (await latestCheck(checkVoiceModel())).model_loaded;
    redraw();
  }

  async function listDamaged(): Promise<void> {
    try {
      state.damaged = await latestDamaged(scope.invoke<DamagedModule[]>("tw_module_list_damaged"));
    } catch (error) {
      console.warn("[modules] cannot list damaged modules:", error);
    }
    redraw();
  }

  /** Whether or not a copy that ships with Tidewell stands in for it meanwhile. */
  async function reinstall({ id, downloadUrl }: CatalogEntry): Promise<void> {
    if (!downloadUrl || state.busy.has(id)) return;
    setBusy(id, "Downloading…");
    try {
      await installFromSite(id, downloadUrl);
    } catch (error) {
      toast(`Module "${id}" install failed: ${errorText(error)}`, { kind: "error", duration: 8000 });
    }
    setBusy(id);
    await listDamaged();
  }

  async function remove({ id, install_dir }: DamagedModule): Promise<void> {
    if (!confirm(`Remove the damaged module "${id}"? Everything in ${install_dir} is deleted.`)) return;
    try {
      await scope.invoke("tw_module_uninstall", { id });
      toast(`Module "${id}" removed`, { kind: "success" });
    } catch (error) {
      toast(`Module "${id}" could not be removed: ${errorText(error)}`, { kind: "error", duration: 8000 });
    }
    await listDamaged();
  }

  function open({ hookLocation }: CatalogEntry): void {
    if (hookLocation === "dashboard") options.onBackToDashboard();
    else navigate("settings");
  }

  /** Shows `text` on the module's button; nothing frees it. */
  function setBusy(id: string, text?: string): void {
    if (text) state.busy.set(id, text);
    else state.busy.delete(id);
    redraw();
  }

  async function install(entry: CatalogEntry): Promise<void> {
    const { id, downloadUrl } = entry;
    if (isModuleInstalled(id)) {
      toast(`Module "${id}" is already installed.`);
      if (entry.hookLocation) scope.setTimeout(() => open(entry), 250);
      return redraw();
    }
    setBusy(id, downloadUrl ? "Downloading…" : "Installing…");
    try {
      await (downloadUrl ? installFromSite(id, downloadUrl) : installFromFolder(id));
    } catch (error) {
      toast(`Module "${id}" install failed: ${errorText(error)}`, { kind: "error", duration: 8000 });
    }
    setBusy(id);
  }

  async function downloadModel(): Promise<void> {
    if (state.busy.has(VOICE_ID)) return;
    const outcome = await ensureVoiceModel((text) =>
      setBusy(VOICE_ID, text.startsWith("Downloading") ? "Downloading (~75 MB)…" : text),
    );
    const notice = voiceFailureNotice(outcome);
    if (notice) reportMissingModel(notice, downloadModel);
    else toast("Whisper model downloaded — voice is ready.", { kind: "success" });
    state.modelReady = outcome.ok;
    setBusy(VOICE_ID);
  }
}

async function installFromSite(id: string, url: string): Promise<void> {
  await installModuleFromUrl(id, url);
  toast(`Module "${id}" installed from ${new URL(url).hostname}`, { kind: "success" });
}

async function installFromFolder(id: string): Promise<void> {
  const sourcePath = prompt(
    `[Developer mode]\n\nModule "${id}" has no downloadUrl configured. Install from a local path containing installer.json + bin/?`,
    "",
  );
  if (!sourcePath) return;
  await invoke("tw_module_install_local", { sourcePath });
  toast(`Module "${id}" installed`, { kind: "success" });
}
