import { html } from "lit-html";
import { live } from "lit-html/directives/live.js";
import { plural } from "../../core/format";
import type { PaletteItem } from "../../core/page";
import { onValue } from "../../core/view";

export interface PaletteState {
  open: boolean;
  query: string;
  results: PaletteItem[];
  selected: number;
}

export interface PaletteActions {
  close(): void;
  filter(query: string): void;
  select(index: number): void;
  run(index: number): void;
  onKey(event: KeyboardEvent): void;
}

export function paletteView({ open, query, results, selected }: PaletteState, actions: PaletteActions) {
  const onPress = (event: MouseEvent) => {
    // The focus stays in the input wherever the user presses.
    if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
    if (event.target === event.currentTarget) actions.close();
  };
  const rows = results.map((item, index) => row(item, index, index === selected, actions));
  return html`
    <div
      class="cmd-k-overlay"
      role="dialog"
      aria-modal="true"
      aria-label="Command palette"
      ?hidden=${!open}
      @mousedown=${onPress}
      @keydown=${(event: KeyboardEvent) => actions.onKey(event)}
    >
      <div class="cmd-k-panel">
        <input
          id="cmd-k-input"
          class="cmd-k-input"
          type="text"
          role="combobox"
          aria-expanded="true"
          aria-controls="cmd-k-results"
          aria-activedescendant="cmd-k-item-${selected}"
          placeholder="Type a command or search…"
          autocomplete="off"
          spellcheck="false"
          .value=${live(query)}
          @input=${onValue((text) => actions.filter(text))}
        />
        <div id="cmd-k-results" class="cmd-k-results" role="listbox">
          ${rows.length > 0 ? rows : html`<div class="cmd-k-empty muted small">No matches.</div>`}
        </div>
        <div id="cmd-k-status" class="cmd-k-status muted small" role="status">${statusText(rows.length)}</div>
      </div>
    </div>
  `;
}

function row(item: PaletteItem, index: number, selected: boolean, actions: PaletteActions) {
  return html`
    <div
      id="cmd-k-item-${index}"
      class="cmd-k-item ${selected ? "selected" : ""}"
      role="option"
      aria-selected=${selected}
      data-idx=${index}
      @mousemove=${(event: MouseEvent) => pointerMoved(event) && !selected && actions.select(index)}
      @click=${() => actions.run(index)}
    >
      <span class="cmd-k-icon" aria-hidden="true">${item.icon ?? "·"}</span>
      <span class="cmd-k-label">${item.label}</span>
      <span class="cmd-k-category muted small">${item.category}</span>
    </div>
  `;
}

/** Where the pointer was at the last move over a row. */
let lastPointer: string | undefined;

/**
 * Whether a move over a row is one of the user's. A list that scrolls under a pointer at rest, as the arrow keys scroll
 * it, gets moves too, at the place of the last one, and the first that a row gets may be such a move: neither may take
 * the selection from the keys.
 */
function pointerMoved(event: MouseEvent): boolean {
  const at = `${event.screenX},${event.screenY}`;
  const moved = lastPointer !== undefined && at !== lastPointer;
  lastPointer = at;
  return moved;
}

function statusText(count: number): string {
  if (count === 0) return "No matches. Press Esc to close.";
  return `${plural(count, "result")} · ↑↓ to move · Enter to run · Esc to close`;
}
