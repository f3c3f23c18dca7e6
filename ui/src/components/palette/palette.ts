// The overlay that Control+K opens over any page.

import { render } from "lit-html";
import { errorText } from "../../core/errors";
import type { PaletteItem } from "../../core/page";
import { Scope } from "../../core/scope";
import { find } from "../../core/view";
import { pushLayer } from "../layer";
import { isPaletteHotKey } from "./hot-key";
import { search } from "./search";
import { type PaletteActions, type PaletteState, paletteView } from "./view";
import "./style.css";

class Palette implements PaletteActions {
  readonly #host = document.body.appendChild(document.createElement("div"));
  readonly #state: PaletteState = { open: false, query: "", results: [], selected: 0 };
  #opening: Scope | undefined;

  constructor(private readonly items: readonly PaletteItem[]) {
    document.addEventListener("keydown", (event) => this.#onHotKey(event), { capture: true });
    this.#redraw();
  }

  close(): void {
    this.#state.open = false;
    this.#redraw();
    this.#opening?.close();
  }

  filter(query: string): void {
    Object.assign(this.#state, { query, results: search(this.items, query) });
    this.#moveTo(0);
  }

  select(index: number): void {
    this.#state.selected = index;
    this.#redraw();
  }

  async run(index: number): Promise<void> {
    const item = this.#state.results[index];
    if (!item) return;
    this.close();
    try {
      await item.run();
    } catch (error) {
      console.error("[palette] command failed:", error);
      alert(`Command failed: ${errorText(error)}`);
    }
  }

  onKey(event: KeyboardEvent): void {
    if (event.isComposing) return;
    const { selected, results } = this.#state;
    const count = Math.max(results.length, 1);
    if (event.key === "ArrowDown") this.#moveTo((selected + 1) % count);
    else if (event.key === "ArrowUp") this.#moveTo((selected + count - 1) % count);
    else if (event.key === "Enter") void this.run(selected);
    else return;
    event.preventDefault();
    event.stopPropagation();
  }

  #onHotKey(event: KeyboardEvent): void {
    if (!enabled || !isPaletteHotKey(event, navigator.platform)) return;
    event.preventDefault();
    event.stopPropagation();
    if (this.#state.open) this.close();
    else this.#open();
  }

  #open(): void {
    this.#state.open = true;
    this.filter("");
    this.#opening = new Scope();
    pushLayer(this.#opening, find(this.#host, ".cmd-k-panel"), () => this.close());
  }

  #moveTo(index: number): void {
    this.select(index);
    this.#host.querySelector(".selected")?.scrollIntoView({ block: "nearest" });
  }

  #redraw(): void {
    render(paletteView(this.#state, this), this.#host);
  }
}

let palette: Palette | undefined;
// Apart from the palette, which may be installed after the session has begun.
let enabled = false;

/** The hot key does nothing until `enablePalette`. */
export function installCommandPalette(items: readonly PaletteItem[]): void {
  palette = new Palette(items);
}

export function enablePalette(): void {
  enabled = true;
}

export function disablePalette(): void {
  enabled = false;
  palette?.close();
}
