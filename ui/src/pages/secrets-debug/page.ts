import { errorText } from "../../core/errors";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView, find } from "../../core/view";
import { expandPlaceholders, rewriteReferences } from "./references";
import { type Results, secretsDebugView, type Tool } from "./view";

/** For developers, who open it with `__tw_openSecretsDebug()`. */
export const secretsDebugPage: Page = {
  id: "secrets-debug",
  label: "Secrets Debug",
  icon: "🔑",
  navigable: false,
  mount,
};

/** Each tool reads its boxes by id and gives the text of its result block. */
const TOOLS: Record<Tool, (box: (id: string) => string) => Promise<string>> = {
  async "sec-set"(box) {
    const secret = { name: required("name", box("sec-name").trim()), value: required("value", box("sec-value")) };
    return `OK: ${JSON.stringify(await invoke("tw_secret_set", secret), null, 2)}`;
  },
  async "sec-list"() {
    return JSON.stringify(await invoke("tw_secret_list"), null, 2);
  },
  async "sec-del"(box) {
    const name = required("name", box("sec-del-name").trim());
    return `OK: ${JSON.stringify(await invoke("tw_secret_delete", { name }))}`;
  },
  async "preprocess-run"(box) {
    const { processed, referenced } = rewriteReferences(box("preprocess-input"));
    return `Processed: ${processed}\n\nReferenced: ${JSON.stringify(referenced)}`;
  },
  async "expand-run"(box) {
    const { expanded, used } = await expandPlaceholders(box("expand-input"));
    return `Expanded: ${expanded}\n\nUsed: ${JSON.stringify(used)}`;
  },
  "dump-run": () => invoke<string>("tw_secret_debug_dump"),
};

function required(what: string, text: string): string {
  if (text === "") throw new Error(`${what} is required`);
  return text;
}

function mount(container: HTMLElement, options: PageOptions, scope: Scope): void {
  const results: Results = {};
  const redraw = createView(scope, container, () => secretsDebugView(results, run, options.onBackToDashboard));
  const box = (id: string) => find<HTMLInputElement>(container, `#${id}`).value;

  async function run(tool: Tool): Promise<void> {
    results[tool] = await TOOLS[tool](box).catch((error) => `ERROR: ${errorText(error)}`);
    redraw();
  }
}
