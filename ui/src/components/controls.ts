// Small templates. Their look is in theme/controls.css, whose classes also serve hand-written markup.

import { html, nothing } from "lit-html";

export interface ButtonOptions {
  kind?: "primary" | "secondary" | "danger" | "link";
  id?: string;
  className?: string;
  title?: string;
  disabled?: boolean;
  /** While this is a text, the button shows it and is disabled: `busy: state.saving && "Saving…"`. */
  busy?: string | false;
}

export function button(label: unknown, onClick: () => unknown, options: ButtonOptions = {}) {
  const { kind = "secondary", id, className = "", title, disabled, busy } = options;
  return html`<button
    type="button"
    id=${id ?? nothing}
    class="${kind}-button ${className}"
    title=${title ?? nothing}
    aria-busy=${busy ? "true" : nothing}
    ?disabled=${disabled || Boolean(busy)}
    @click=${() => onClick()}
  >${busy || label}</button>`;
}

export interface IconButtonOptions {
  id?: string;
  className?: string;
  /** The tooltip, where it differs from the label. */
  title?: string;
}

/** A square button. `label` names it for tooltips and screen readers. */
export function iconButton(icon: unknown, label: string, onClick: () => unknown, options: IconButtonOptions = {}) {
  const { id, className = "", title = label } = options;
  return html`<button
    type="button"
    id=${id ?? nothing}
    class="icon-link ${className}"
    title=${title}
    aria-label=${label}
    @click=${() => onClick()}
  >${icon}</button>`;
}

/** A control under its label. */
export function field(label: unknown, control: unknown, hint?: unknown) {
  return html`
    <label class="field">
      <span>${label}</span>
      ${control}
      ${hint ? html`<span class="field-hint">${hint}</span>` : nothing}
    </label>
  `;
}

export function badge(text: unknown, tone: "neutral" | "ok" | "warn" | "error" | "info" = "neutral") {
  return html`<span class="badge badge-${tone}">${text}</span>`;
}

/** `name` prefixes two further classes, `name` and `name-fill`. */
export function progressBar(percent: number, label: string, name = "progress", fillId?: string) {
  return html`
    <div class="meter ${name}" role="progressbar" aria-label=${label} aria-valuenow=${percent}>
      <div id=${fillId ?? nothing} class="meter-fill ${name}-fill" style="width: ${percent}%"></div>
    </div>
  `;
}

/** Opens in the user's browser. Only for addresses that the program itself holds. */
export function externalLink(url: string, text = url.replace(/^\w+:(\/\/)?/, "")) {
  return html`<a href=${url} target="_blank" rel="noopener">${text}</a>`;
}
