// The rows of the Modules menu: the account's cloud modules, then the local ones that have no twin among them.

import { type LocalModule, listInstalledModules } from "../../core/modules";
import { listAccountModules } from "./account";
import { type CloudModule, moduleDescription, moduleId, toolName, toolsOf } from "./records";

export interface MenuItem {
  module: CloudModule;
  /** On this machine, but not in the account. */
  offline: boolean;
}

/** The marketplace's id of a module, and the id of the same module on this machine. */
const LOCAL_TWINS = new Map([
  ["brief-mill", "summaries"],
  ["buzz-forge", "posts"],
  ["code-sounder", "code-review"],
  ["inbox-tide", "mail"],
  ["lingo-bridge", "translate"],
  ["tabula-lens", "tables"],
  ["voice-notes", "voice"],
]);

/** Never fails: without the cloud, the local modules stand alone. */
export async function listMenuModules(): Promise<MenuItem[]> {
  const cloud = await listAccountModules().catch((error) => {
    console.warn("[modules-menu] remote list failed, using local only:", error);
    return undefined;
  });
  return mergeModules(cloud, listInstalledModules());
}

export function mergeModules(cloud: CloudModule[] | undefined, local: LocalModule[]): MenuItem[] {
  const canonical = (id: string) => LOCAL_TWINS.get(id) ?? id;
  const inCloud = new Set(cloud?.map((module) => canonical(moduleId(module))));
  const localItem = ({ id, name, version }: LocalModule) => ({
    module: { module_id: id, name, client_manifest: { name, version } },
    offline: cloud !== undefined,
  });
  return [
    ...(cloud ?? []).map((module) => ({ module, offline: false })),
    ...local.filter(({ id }) => !inCloud.has(canonical(id))).map(localItem),
  ];
}

/** The two lines under a row's name. `meta` may be empty. */
export function describeMenuItem({ module, offline }: MenuItem): { subtitle: string; meta: string } {
  const version = module.client_manifest?.version;
  const facts = [version && `v${version}`, toolsText(module), offline && "(offline copy)"].filter(Boolean).join(" · ");
  const description = shorten(moduleDescription(module), 100);
  return description ? { subtitle: description, meta: facts } : { subtitle: facts, meta: "" };
}

function toolsText(module: CloudModule): string {
  const names = toolsOf(module).map(toolName);
  if (names.length === 0) return "no tools — open in launchpad";
  return names.length === 1 ? `1 tool: ${names[0]}` : `${names.length} tools: ${shorten(names.join(", "), 80)}`;
}

function shorten(text: string, limit: number): string {
  const characters = [...text];
  return characters.length > limit ? `${characters.slice(0, limit - 3).join("")}…` : text;
}
