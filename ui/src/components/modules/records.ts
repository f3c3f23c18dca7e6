// Modules as the cloud service describes them. The desktop passes these on unread, so any key may be missing
// or hold something else.

import { shownName } from "../../core/format";

export interface Tool {
  name?: string;
  id?: string;
  description?: string;
  form_schema?: unknown;
}

export interface ClientManifest {
  name?: string;
  description?: string;
  icon?: string;
  version?: string;
  instructions?: string;
  tools?: Tool[];
}

export interface CloudModule {
  module_id?: string;
  id?: string;
  name?: string;
  title?: string;
  subtitle?: string | null;
  description?: string;
  summary?: string;
  category?: string;
  icon?: string;
  version?: string;
  client_manifest?: ClientManifest | null;
  tools?: Tool[];
  commands?: Tool[];
}

const DEFAULT_ICON = "🧩";

/** The list in an answer that is either the list itself or an object that holds it under one of `keys`. */
export function listIn<T>(answer: unknown, ...keys: string[]): T[] {
  const candidates = [answer, ...keys.map((key) => (answer as Record<string, unknown> | null | undefined)?.[key])];
  return (candidates.find(Array.isArray) ?? []).filter((entry) => typeof entry === "object" && entry !== null);
}

function firstText(...candidates: unknown[]): string {
  return String(candidates.find((value) => value && (typeof value === "string" || typeof value === "number")) ?? "");
}

export function moduleId(module: CloudModule): string {
  return firstText(module.module_id, module.id);
}

export function moduleName(module: CloudModule): string {
  return shownName(firstText(module.name, module.title, module.client_manifest?.name, moduleId(module)));
}

export function moduleDescription(module: CloudModule): string {
  return firstText(module.description, module.summary, module.client_manifest?.description);
}

export function moduleIcon(module: CloudModule, fallback = DEFAULT_ICON): string {
  return firstText(module.icon, module.client_manifest?.icon, fallback);
}

export function toolName(tool: Tool): string {
  return firstText(tool.name, tool.id, "?");
}

export function toolsOf(module: CloudModule): Tool[] {
  const lists = [module.client_manifest?.tools, module.tools, module.commands].map((list) => listIn<Tool>(list));
  return lists.find((list) => list.length > 0) ?? [];
}

/** The tool with this name or id, else the first. */
export function findTool(module: CloudModule, key?: string): Tool | undefined {
  const tools = toolsOf(module);
  return tools.find((tool) => key !== undefined && (tool.name === key || tool.id === key)) ?? tools[0];
}
