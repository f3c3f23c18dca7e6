// What a page or a section shows instead of its content.

import { html, nothing } from "lit-html";
import { errorText } from "../core/errors";
import type { Loadable } from "../core/loadable";

export function loadingState(text = "Loading…", className = "") {
  return html`<div class="loading-state ${className}" role="status">${text}</div>`;
}

export interface EmptyState {
  title: unknown;
  icon?: string;
  detail?: unknown;
  action?: unknown;
  className?: string;
}

export function emptyState({ title, icon, detail, action, className = "" }: EmptyState) {
  return html`
    <div class="empty-state ${className}">
      ${icon ? html`<span class="empty-state-icon" aria-hidden="true">${icon}</span>` : nothing}
      <p class="muted">${title}</p>
      ${detail ? html`<p class="muted small">${detail}</p>` : nothing}
      ${action ?? nothing}
    </div>
  `;
}

/** Hidden while there is no text. */
export function errorBox(text: string | undefined, id?: string, className = "") {
  return html`<div id=${id ?? nothing} class="error ${className}" role="alert" ?hidden=${!text}>${text}</div>`;
}

/**
 * Draws loaded data, or else the `loading` text, or an error box that reads "`failed`: cause". The classes are those of
 * the loading text and of the error box.
 */
export function whenLoaded<T>(
  data: Loadable<T>,
  texts: { loading: string; failed: string; className?: string; failedClassName?: string },
  content: (value: T) => unknown,
) {
  if (data.status === "loading") return loadingState(texts.loading, texts.className);
  if (data.status === "ready") return content(data.value);
  return errorBox(`${texts.failed}: ${errorText(data.error)}`, undefined, texts.failedClassName);
}
