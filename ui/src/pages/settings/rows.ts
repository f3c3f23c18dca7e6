import { html } from "lit-html";

/** Values beside their labels. `name` prefixes the classes `name-grid`, `name-row`, `name-label` and `name-value`. */
export function labelledRows(name: string, rows: [label: string, value: unknown][]) {
  const row = ([label, value]: [string, unknown]) => html`
    <div class="${name}-row">
      <dt class="${name}-label muted">${label}</dt>
      <dd class="${name}-value">${value}</dd>
    </div>
  `;
  return html`<dl class="settings-rows ${name}-grid">${rows.map(row)}</dl>`;
}
