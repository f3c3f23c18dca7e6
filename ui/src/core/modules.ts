// What the UI knows of the locally installed modules, and the calls it makes to them.

import { invoke, listen } from "./shell";

export interface LocalModule {
  id: string;
  name: string;
  version: string;
  /** CSS selectors of the elements that depend on the module. */
  hooks: string[];
}

export interface ModuleInstallation {
  id: string;
  version: string;
  installDir: string;
  verifiedFiles: string[];
}

const installed = new Map<string, LocalModule>();

/** Follows installs and uninstalls from now on, and repeats each as a window event. Called once, by the boot. */
export async function initModuleRuntime(): Promise<void> {
  // Asked at once: a listener hears events from the moment it asks, before the list is read, so that no change
  // falls between the two.
  await Promise.all([
    follow("tw:module-installed", (module) => {
      console.log(`[modules] installed ${module.id} v${module.version} (${module.name})`);
      remember(module);
    }),
    follow("tw:module-uninstalled", ({ id }) => {
      console.log(`[modules] uninstalled ${id}`);
      installed.delete(id);
      applyModuleHook(id, false);
    }),
    loadInstalled(),
  ]);
}

export function isModuleInstalled(id: string): boolean {
  return installed.has(id);
}

export function listInstalledModules(): LocalModule[] {
  return [...installed.values()];
}

/** Sets `data-module-<id>-installed` on the elements that the module names, and on those marked before. */
function applyModuleHook(id: string, isInstalled: boolean): void {
  const attribute = `data-module-${id}-installed`;
  for (const selector of [...(installed.get(id)?.hooks ?? []), `[${CSS.escape(attribute)}]`]) {
    try {
      for (const element of document.querySelectorAll(selector)) element.setAttribute(attribute, String(isInstalled));
    } catch {
      // A manifest's bad selector must not keep its other hooks from working.
    }
  }
}

/** Marks the elements drawn since the last time. */
export function markHookedElements(): void {
  for (const id of installed.keys()) applyModuleHook(id, true);
}

/** As `markHookedElements`, and announces it with the window event `tw:ui-hooks-applied`. */
export function reapplyUiHooks(): void {
  markHookedElements();
  window.dispatchEvent(new CustomEvent("tw:ui-hooks-applied"));
  // No hooks are kept for uninstalled modules (an element marked before keeps its attribute), so their count is 0.
  console.log(`[modules] ui-hooks reapplied (${installed.size} installed, 0 uninstalled caches)`);
}

export function callModule<T = unknown>(command: string, params: object = {}): Promise<T> {
  return timed(command, invoke<T>("tw_module_call", { command, params }));
}

/** The list of installed modules changes with the event that follows, not with this call. */
export async function installModuleFromUrl(id: string, url: string): Promise<ModuleInstallation> {
  if (!id) throw new Error("installModuleFromUrl: `id` is required");
  if (!url) throw new Error("installModuleFromUrl: `url` is required");
  if (!/^https?:\/\//i.test(url)) {
    throw new Error(`installModuleFromUrl: url must be http(s), got "${url.slice(0, 64)}…"`);
  }
  type Answer = { manifest?: { id?: string; version?: string }; install_dir?: string; verified_files?: string[] };
  const answer = await timed(
    `install ${id} from URL`,
    invoke<Answer>("tw_module_install_url", { id, url }),
    ({ verified_files }) => ` (${verified_files?.length ?? 0} files verified)`,
  );
  return {
    id: answer.manifest?.id ?? id,
    version: answer.manifest?.version ?? "",
    installDir: answer.install_dir ?? "",
    verifiedFiles: answer.verified_files ?? [],
  };
}

async function follow(event: string, handler: (module: LocalModule) => void): Promise<void> {
  await listen<LocalModule | null>(event, ({ payload }) => {
    if (!payload?.id) return;
    handler(payload);
    window.dispatchEvent(new CustomEvent(event, { detail: payload }));
  });
}

function remember({ id, name, version, hooks }: Omit<LocalModule, "hooks"> & { hooks?: string[] }): void {
  installed.set(id, { id, name, version, hooks: hooks ?? [] });
  applyModuleHook(id, true);
}

async function loadInstalled(): Promise<void> {
  try {
    const modules = await invoke<(Omit<LocalModule, "hooks"> & { ui_hooks?: string[] })[] | null>("tw_module_list");
    for (const module of modules ?? []) remember({ ...module, hooks: module.ui_hooks });
  } catch (error) {
    console.warn("[modules] tw_module_list failed:", error);
  }
  if (installed.size > 0) {
    console.log(`[modules] startup: ${installed.size} installed:`, [...installed.keys()].join(", "));
  }
}

async function timed<T>(what: string, call: Promise<T>, detail: (result: T) => string = () => ""): Promise<T> {
  const start = performance.now();
  const elapsed = () => Math.round(performance.now() - start);
  try {
    const result = await call;
    console.log(`[modules] ${what} ok in ${elapsed()}ms${detail(result)}`, result);
    return result;
  } catch (error) {
    console.error(`[modules] ${what} failed in ${elapsed()}ms:`, error);
    throw error;
  }
}
