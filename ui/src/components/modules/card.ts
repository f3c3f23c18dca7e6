// The folding card of a cloud module, as the dashboard and the marketplace show it.

import { html, nothing } from "lit-html";
import { plural } from "../../core/format";
import { dataAttributes } from "../controls";
import { type CloudModule, moduleDescription, moduleIcon, moduleName, type Tool, toolName, toolsOf } from "./records";
import "./card.css";

export interface CardOptions {
  expanded: boolean;
  toggle(): void;
  className: string;
  /** For a module that names no icon. */
  icon?: string;
  /** Beside the number of tools. */
  status?: unknown;
  /** The card's `data-` attributes besides `data-expanded`. */
  data: Record<string, string>;
  /** The `data-action` of the head, which folds the card. */
  toggleAction: string;
  headClassName?: string;
}

export function moduleCard(
  module: CloudModule,
  { expanded, toggle, className, icon, status, data, toggleAction, headClassName = "" }: CardOptions,
  body: unknown,
) {
  return html`
    <article class="card tw-tool-card ${className}" ${dataAttributes(data)} data-expanded=${expanded}>
      <button
        type="button"
        class="tw-tool-card-head ${headClassName}"
        data-action=${toggleAction}
        aria-expanded=${expanded}
        @click=${toggle}
      >
        <span class="module-icon" aria-hidden="true">${moduleIcon(module, icon)}</span>
        <span class="tw-tool-titles">
          <span class="tw-tool-name">${moduleName(module)}</span>
          ${module.subtitle ? html`<span class="muted small">${module.subtitle}</span>` : nothing}
        </span>
        <span class="tw-tool-desc muted">${moduleDescription(module)}</span>
        <span class="tw-tool-count row muted small">
          ${plural(toolsOf(module).length, "tool")}${status}<span class="tw-tool-caret" aria-hidden="true">▾</span>
        </span>
      </button>
      <div class="tw-tool-card-body stack" ?hidden=${!expanded}>${body}</div>
    </article>
  `;
}

export function toolRows(module: CloudModule, action?: (tool: Tool) => unknown) {
  return toolsOf(module).map(
    (tool) => html`
      <div class="tw-tool-row" data-tool-name=${toolName(tool)}>
        <div class="grow"><div class="mono">${toolName(tool)}</div><div class="muted small">${tool.description}</div></div>
        ${action?.(tool)}
      </div>
    `,
  );
}

export function instructionsOf(module: CloudModule, className = "tw-tool-instructions") {
  const text = module.client_manifest?.instructions;
  if (!text) return nothing;
  return html`
    <details class="module-instructions ${className}">
      <summary>How to use ${moduleName(module)}</summary>
      <p class="muted">${text}</p>
    </details>
  `;
}
