// Small templates. Their look is in theme/controls.css, whose classes also serve hand-written markup.

import { html, noChange, nothing } from "lit-html";
import { Directive, directive, type ElementPart } from "lit-html/directive.js";

type DataAttributeValues = Record<string, string | undefined>;

class DataAttributeDirective extends Directive {
  render(_values: DataAttributeValues) {
    return noChange;
  }

  override update(part: ElementPart, [values]: [DataAttributeValues]) {
    for (const [name, value] of Object.entries(values)) {
      if (value === undefined) part.element.removeAttribute(`data-${name}`);
      else part.element.setAttribute(`data-${name}`, value);
    }
    return noChange;
  }
}

/** Sets `data-` attributes on the element that it is written in: `<div ${dataAttributes({ "module-id": id })}>`. */
export const dataAttributes = directive(DataAttributeDirective);

export interface ButtonOptions {
  kind?: "primary" | "secondary" | "danger" | "link";
  id?: string;
  className?: string;
  title?: string;
  disabled?: boolean;
  /** While this is a text, the button shows it and is disabled: `busy: state.saving && "Saving…"`. */
  busy?: string | false;
  /** `data-` attributes, by their names without that prefix. */
  data?: DataAttributeValues;
}

export function button(label: unknown, onClick: () => unknown, options: ButtonOptions = {}) {
  const { kind = "secondary", id, className = "", title, disabled, busy, data = {} } = options;
  return html`<button
    ${dataAttributes(data)}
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
  /** `data-` attributes, by their names without that prefix. */
  data?: DataAttributeValues;
}

/** A square button. `label` names it for tooltips and screen readers. */
export function iconButton(icon: unknown, label: string, onClick: () => unknown, options: IconButtonOptions = {}) {
  const { id, className = "", title = label, data = {} } = options;
  return html`<button
    ${dataAttributes(data)}
    type="button"
    id=${id ?? nothing}
    class="icon-link ${className}"
    title=${title}
    aria-label=${label}
    @click=${() => onClick()}
  >${icon}</button>`;
}

/** A control under its label. */
export function field(label: unknown, control: unknown, hint?: unknown, className = "") {
  return html`
    <label class="field ${className}">
      <span>${label}</span>
      ${control}
      ${hint ? html`<span class="field-hint">${hint}</span>` : nothing}
    </label>
  `;
}

export function badge(text: unknown, tone: "neutral" | "ok" | "warn" | "error" | "info" = "neutral") {
  return html`<span class="badge badge-${tone}">${text}</span>`;
}

/** `name` is a further class of the bar, and `fill` the fill's class (`name-fill` unless given) and id. */
export function progressBar(
  percent: number,
  label: string,
  name = "progress",
  fill: { id?: string; className?: string } = {},
) {
  return html`
    <div class="meter ${name}" role="progressbar" aria-label=${label} aria-valuenow=${percent}>
      <div id=${fill.id ?? nothing} class="meter-fill ${fill.className ?? `${name}-fill`}" style="width: ${percent}%"></div>
    </div>
  `;
}

/** Opens in the user's browser. Only for addresses that the program itself holds. */
export function externalLink(url: string, text = url.replace(/^\w+:(\/\/)?/, "")) {
  return html`<a href=${url} target="_blank" rel="noopener">${text}</a>`;
}
