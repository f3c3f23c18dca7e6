// A list that draws only the rows in view and a few on either side, so that its cost follows the screen and not the
// data. The rows lie in a box as high as the whole list, inside whatever scrolls it: the window or a scrolling pane.
// The space between them is the box's own gap, as its class gives it; a grid's rows keep its columns.

import {
  defaultRangeExtractor,
  elementScroll,
  observeElementOffset,
  observeElementRect,
  observeWindowOffset,
  observeWindowRect,
  type Range,
  Virtualizer,
  type VirtualizerOptions,
  windowScroll,
} from "@tanstack/virtual-core";
import { html, nothing } from "lit-html";
import { AsyncDirective, directive } from "lit-html/async-directive.js";
import { ref } from "lit-html/directives/ref.js";
import { repeat } from "lit-html/directives/repeat.js";
import { styleMap } from "lit-html/directives/style-map.js";
import "./virtual-list.css";

export interface VirtualList<T> {
  items: readonly T[];
  /** Stays with an item while the list changes around it. */
  key(item: T, index: number): string | number;
  /** Pixels, until the row has been drawn and measured. */
  estimate(item: T): number;
  row(item: T, index: number): unknown;
  className?: string;
  id?: string;
  label?: string;
  /** What the screen reader counts: every item unless given. Items without a place, such as headings, say undefined. */
  place?(item: T, index: number): { position: number; size: number } | undefined;
  /** For a box of the class `grid`: the items go in rows of as many as it has columns, and the estimate is a row's. */
  grid?: boolean;
  /** Told the first and the last item drawn whenever they change, for a list whose items arrive as they are needed. */
  onRange?(first: number, last: number): void;
}

/** Rows drawn beyond each edge of the view, so that scrolling and Tab find the next one already there. */
const OVERSCAN = 8;

type Scroller = Element | Window;

/** The nearest ancestor that scrolls by itself, else the window. */
function scrollerOf(element: Element): Scroller {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (/auto|scroll/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return window;
}

/** Where `element` starts in the scrolled content of `scroller`. */
function offsetIn(scroller: Scroller, element: Element): number {
  const top = element.getBoundingClientRect().top;
  if (scroller instanceof Window) return top + scroller.scrollY;
  return top - scroller.getBoundingClientRect().top + scroller.scrollTop;
}

class VirtualListDirective extends AsyncDirective {
  #list?: VirtualList<unknown>;
  #virtualizer?: Virtualizer<Scroller, Element>;
  #box?: HTMLElement;
  #scroller?: Scroller;
  #gap = 0;
  /** Items in a row: one, or the columns of a grid. */
  #columns = 1;
  #unmount?: () => void;
  /** The row that holds the focus, which stays drawn wherever the list is scrolled; its index is where it last was. */
  #focused?: { key: string | number; index: number };
  #drawing = false;
  #redrawing = false;
  /** What `onRange` was last told. */
  #told = "";
  /**
   * The key and size of a row, for the list that the page drew last. The virtualizer places every row afresh when it
   * is given another key function, so it gets a new one only when the page draws the list again: a long list would
   * otherwise be walked whole at each of the many redraws that measuring its rows brings.
   */
  #sizing?: {
    list: VirtualList<unknown>;
    columns: number;
    getItemKey(index: number): string | number;
    estimateSize(index: number): number;
  };

  render(list: VirtualList<unknown>) {
    this.#list = list;
    // The page commits what this returns after it, and measures the rows as it does.
    this.#drawing = true;
    queueMicrotask(() => {
      this.#drawing = false;
    });
    return this.#template();
  }

  override disconnected(): void {
    this.#unmount?.();
    this.#unmount = undefined;
  }

  override reconnected(): void {
    this.#mount();
  }

  get #items() {
    return (this.#list as VirtualList<unknown>).items;
  }

  get #rowCount(): number {
    return Math.ceil(this.#items.length / this.#columns);
  }

  /** The key of the row at `index`: its first item's, and in a grid the number of columns too. */
  #keyOf(index: number): string | number {
    const first = index * this.#columns;
    const key = (this.#list as VirtualList<unknown>).key(this.#items[first], first);
    return this.#columns === 1 ? key : `${this.#columns} ${key}`;
  }

  #sized() {
    const [list, columns] = [this.#list as VirtualList<unknown>, this.#columns];
    if (this.#sizing?.list !== list || this.#sizing.columns !== columns) {
      this.#sizing = {
        list,
        columns,
        getItemKey: (index) => this.#keyOf(index),
        estimateSize: (index) => (this.#list as VirtualList<unknown>).estimate(this.#items[index * this.#columns]),
      };
    }
    return this.#sizing;
  }

  #options(): VirtualizerOptions<Scroller, Element> {
    const scroller = this.#scroller;
    const inWindow = !scroller || scroller instanceof Window;
    const { getItemKey, estimateSize } = this.#sized();
    const observeRect = (inWindow ? observeWindowRect : observeElementRect) as VirtualizerOptions<
      Scroller,
      Element
    >["observeElementRect"];
    return {
      count: this.#rowCount,
      getScrollElement: () => scroller ?? null,
      estimateSize,
      getItemKey,
      gap: this.#gap,
      overscan: OVERSCAN,
      scrollMargin: scroller && this.#box ? offsetIn(scroller, this.#box) : 0,
      rangeExtractor: (range) => this.#range(range),
      initialRect: { width: innerWidth, height: innerHeight },
      observeElementRect: (instance, notify) =>
        observeRect(instance, (rect) => {
          notify(rect);
          this.#followColumns();
        }),
      observeElementOffset: (inWindow ? observeWindowOffset : observeElementOffset) as VirtualizerOptions<
        Scroller,
        Element
      >["observeElementOffset"],
      scrollToFn: (inWindow ? windowScroll : elementScroll) as VirtualizerOptions<Scroller, Element>["scrollToFn"],
      // At once, as the virtualizer expects, so that rows drawn while it delivers sizes are observed the next frame.
      onChange: () => (this.#drawing ? this.#redrawSoon() : this.#redraw()),
    };
  }

  #range(range: Range): number[] {
    const indexes = defaultRangeExtractor(range);
    if (this.#focused === undefined) return indexes;
    const { key, index } = this.#focused;
    const count = this.#rowCount;
    let at = index < count && this.#keyOf(index) === key ? index : -1;
    for (let row = 0; at < 0 && row < count; row++) if (this.#keyOf(row) === key) at = row;
    if (at < 0) return indexes;
    this.#focused.index = at;
    // With its neighbours, so that Tab and Shift+Tab go on to the next row and not past the drawn ones.
    const kept = [at - 1, at, at + 1].filter((row) => row >= 0 && row < count);
    return [...new Set([...indexes, ...kept])].sort((a, b) => a - b);
  }

  #template() {
    const list = this.#list as VirtualList<unknown>;
    if (!this.#virtualizer) this.#virtualizer = new Virtualizer(this.#options());
    else this.#virtualizer.setOptions(this.#options());
    const virtualizer = this.#virtualizer;
    const margin = virtualizer.options.scrollMargin;
    const count = this.#items.length;
    const place = (index: number) => {
      const item = this.#items[index];
      const { position, size } = list.place ? (list.place(item, index) ?? {}) : { position: index + 1, size: count };
      return { item, position, size };
    };
    const cell = (index: number) => {
      const { item, position, size } = place(index);
      return html`<div class="virtual-cell" role="listitem" aria-posinset=${position ?? nothing}
        aria-setsize=${size ?? nothing}>${list.row(item, index)}</div>`;
    };
    const drawn = virtualizer.getVirtualItems();
    this.#tellRange(drawn[0]?.index, drawn.at(-1)?.index);
    const rows = repeat(
      drawn,
      ({ key }) => key,
      ({ index, start }) => {
        const style = styleMap({ transform: `translateY(${start - margin}px)` });
        if (list.grid) {
          const first = index * this.#columns;
          const cells = [];
          for (let at = first; at < Math.min(first + this.#columns, count); at++) cells.push(cell(at));
          return html`<div class="virtual-row virtual-grid-row" data-index=${index} style=${style}
            ${ref(this.#measure)}>${cells}</div>`;
        }
        const { item, position, size } = place(index);
        return html`<div class="virtual-row" data-index=${index} role=${position ? "listitem" : "none"}
          aria-posinset=${position ?? nothing} aria-setsize=${size ?? nothing} style=${style} ${ref(this.#measure)}>
          ${list.row(item, index)}
        </div>`;
      },
    );
    return html`<div id=${list.id ?? nothing} class="virtual-list ${list.className ?? ""}" role="list"
      aria-label=${list.label ?? nothing} style=${styleMap({ height: `${virtualizer.getTotalSize()}px` })}
      @focusin=${this.#onFocusIn} @focusout=${this.#onFocusOut} ${ref(this.#attach)}>${rows}</div>`;
  }

  #tellRange(firstRow?: number, lastRow?: number): void {
    const { onRange } = this.#list as VirtualList<unknown>;
    if (!onRange || firstRow === undefined || lastRow === undefined) return;
    const first = firstRow * this.#columns;
    const last = Math.min((lastRow + 1) * this.#columns, this.#items.length) - 1;
    if (this.#told === `${first} ${last}`) return;
    this.#told = `${first} ${last}`;
    // Once this list has been drawn, since the page may draw itself again in answer.
    queueMicrotask(() => onRange(first, last));
  }

  #measure = (row?: Element) => this.#virtualizer?.measureElement(row ?? null);

  #attach = (box?: Element) => {
    this.#box = box as HTMLElement | undefined;
    // After the commit, when the box has its place in the page.
    if (box) queueMicrotask(() => this.#mount());
  };

  #mount(): void {
    // Also after the page has been left, which disconnects this before the box leaves the document.
    if (!this.isConnected || !this.#box?.isConnected || !this.#virtualizer) return;
    const scroller = scrollerOf(this.#box);
    this.#gap = Number.parseFloat(getComputedStyle(this.#box).rowGap) || 0;
    this.#countColumns();
    if (scroller !== this.#scroller || !this.#unmount) {
      this.#unmount?.();
      this.#scroller = scroller;
      this.#virtualizer.setOptions(this.#options());
      this.#unmount = this.#virtualizer._didMount();
    }
    this.#virtualizer._willUpdate();
    this.#redraw();
  }

  /** A grid's columns follow the width of its box, which the window's size may have changed. */
  #countColumns(): void {
    if (!this.#list?.grid || !this.#box) return;
    const tracks = getComputedStyle(this.#box).gridTemplateColumns.split(" ").filter(Boolean);
    this.#columns = Math.max(1, tracks.length);
  }

  /** A new width that changes a grid's columns changes no range, so the virtualizer would not draw the rows again. */
  #followColumns(): void {
    const before = this.#columns;
    this.#countColumns();
    if (this.#columns === before) return;
    if (this.#drawing) this.#redrawSoon();
    else this.#redraw();
  }

  /** After the current commit, which a change that the drawn rows reported must not interrupt. */
  #redrawSoon(): void {
    if (this.#redrawing) return;
    this.#redrawing = true;
    queueMicrotask(() => {
      this.#redrawing = false;
      this.#redraw();
    });
  }

  #redraw(): void {
    if (!this.isConnected || !this.#list) return;
    this.#drawing = true;
    try {
      this.#countColumns();
      this.setValue(this.#template());
    } finally {
      this.#drawing = false;
    }
  }

  #onFocusIn = (event: FocusEvent) => {
    const row = (event.target as Element).closest<HTMLElement>(".virtual-row");
    const index = Number(row?.dataset.index);
    if (row && index < this.#rowCount) this.#focused = { key: this.#keyOf(index), index };
  };

  #onFocusOut = (event: FocusEvent) => {
    if (!this.#box?.contains(event.relatedTarget as Node | null)) this.#focused = undefined;
  };
}

/** Draws `list` in a box of the class `virtual-list`, each row in one of the class `virtual-row`. */
export const virtualList = directive(VirtualListDirective) as <T>(list: VirtualList<T>) => unknown;
