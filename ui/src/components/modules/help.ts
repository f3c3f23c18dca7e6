import type { Scope } from "../../core/scope";
import { closeHelp, type HelpEntry, type HelpMeta, openHelp } from "../help-overlay";
import cloudHelp from "./help-cloud.json";
import localHelp from "./help-local.json";
import { type CloudModule, moduleIcon, moduleName } from "./records";

// A module that exists in both forms is described as the cloud one.
const HELP = new Map<string, HelpEntry>([...Object.entries(localHelp), ...Object.entries(cloudHelp)]);

export function helpFor(id: string): HelpEntry | undefined {
  return HELP.get(id);
}

/** Returns the overlay, or nothing for a module without help. */
export function openModuleHelp(owner: Scope, id: string, meta: Partial<HelpMeta> = {}): HTMLElement | undefined {
  closeHelp();
  const entry = helpFor(id);
  if (!entry) {
    console.warn(`[mhelp] no help content for module id=${id}`);
    return undefined;
  }
  const { name, icon, version, publisher = "" } = meta;
  return openHelp(owner, { ...entry, name: name || id, icon: icon || "❔", version: version || "?", publisher });
}

export function helpMetaOf(module: CloudModule): Partial<HelpMeta> {
  const version = module.version || module.client_manifest?.version;
  return { name: moduleName(module), icon: moduleIcon(module, ""), version };
}
