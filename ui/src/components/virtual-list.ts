// A list that draws only the rows in view and a few on either side, so that its cost follows the screen and not the
// data. The rows lie in a box as high as the whole list, inside whatever scrolls it: the window or a scrolling pane.
// The space between them is the box's own gap, as its class gives it.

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
  #unmount?: () => void;
  /** The row that holds the focus, which stays drawn wherever the list is scrolled; its index is where it last was. */
  #focused?: { key: string | number; index: number };
  #drawing = false;

  render(list: VirtualList<unknown>) {
    this.#list = list;
    return this.#template();
  }

  override disconnected(): void {
    this.#unmount?.();
    this.#unmount = undefined;
  }

  override reconnected(): void {
    this.#mount();
  }

  #options(): VirtualizerOptions<Scroller, Element> {
    const list = this.#list as VirtualList<unknown>;
    const { items } = list;
    const scroller = this.#scroller;
    const inWindow = !scroller || scroller instanceof Window;
    return {
      count: items.length,
      getScrollElement: () => scroller ?? null,
      estimateSize: (index) => list.estimate(items[index]),
      getItemKey: (index) => list.key(items[index], index),
      gap: this.#gap,
      overscan: OVERSCAN,
      scrollMargin: scroller && this.#box ? offsetIn(scroller, this.#box) : 0,
      rangeExtractor: (range) => this.#range(range),
      initialRect: { width: innerWidth, height: innerHeight },
      observeElementRect: (inWindow ? observeWindowRect : observeElementRect) as VirtualizerOptions<
        Scroller,
        Element
      >["observeElementRect"],
      observeElementOffset: (inWindow ? observeWindowOffset : observeElementOffset) as VirtualizerOptions<
        Scroller,
        Element
      >["observeElementOffset"],
      scrollToFn: (inWindow ? windowScroll : elementScroll) as VirtualizerOptions<Scroller, Element>["scrollToFn"],
      onChange: () => this.#redraw(),
    };
  }

  #range(range: Range): number[] {
    const indexes = defaultRangeExtractor(range);
    if (this.#focused === undefined) return indexes;
    const { items, key } = this.#list as VirtualList<unknown>;
    const { key: focusedKey, index } = this.#focused;
    const stayed = index < items.length && key(items[index], index) === focusedKey;
    const at = stayed ? index : items.findIndex((item, i) => key(item, i) === focusedKey);
    if (at < 0) return indexes;
    this.#focused.index = at;
    // With its neighbours, so that Tab and Shift+Tab go on to the next row and not past the drawn ones.
    const kept = [at - 1, at, at + 1].filter((index) => index >= 0 && index < items.length);
    return [...new Set([...indexes, ...kept])].sort((a, b) => a - b);
  }

  #template() {
    const list = this.#list as VirtualList<unknown>;
    if (!this.#virtualizer) this.#virtualizer = new Virtualizer(this.#options());
    else this.#virtualizer.setOptions(this.#options());
    const virtualizer = this.#virtualizer;
    const margin = virtualizer.options.scrollMargin;
    const count = list.items.length;
    const rows = repeat(
      virtualizer.getVirtualItems(),
      ({ key }) => key,
      ({ index, start }) => {
        const item = list.items[index];
        const place = list.place ? list.place(item, index) : { position: index + 1, size: count };
        return html`<div class="virtual-row" data-index=${index} role=${place ? "listitem" : "none"}
          aria-posinset=${place?.position ?? nothing} aria-setsize=${place?.size ?? nothing}
          style=${styleMap({ transform: `translateY(${start - margin}px)` })} ${ref(this.#measure)}>
          ${list.row(item, index)}
        </div>`;
      },
    );
    return html`<div id=${list.id ?? nothing} class="virtual-list ${list.className ?? ""}" role="list"
      aria-label=${list.label ?? nothing} style=${styleMap({ height: `${virtualizer.getTotalSize()}px` })}
      @focusin=${this.#onFocusIn} @focusout=${this.#onFocusOut} ${ref(this.#attach)}>${rows}</div>`;
  }

  #measure = (row?: Element) => this.#virtualizer?.measureElement(row ?? null);

  #attach = (box?: Element) => {
    this.#box = box as HTMLElement | undefined;
    // After the commit, when the box has its place in the page.
    if (box) queueMicrotask(() => this.#mount());
  };

  #mount(): void {
    if (!this.#box?.isConnected || !this.#virtualizer) return;
    const scroller = scrollerOf(this.#box);
    this.#gap = Number.parseFloat(getComputedStyle(this.#box).rowGap) || 0;
    if (scroller !== this.#scroller || !this.#unmount) {
      this.#unmount?.();
      this.#scroller = scroller;
      this.#virtualizer.setOptions(this.#options());
      this.#unmount = this.#virtualizer._didMount();
    }
    this.#virtualizer._willUpdate();
    this.#redraw();
  }

  #redraw(): void {
    if (this.#drawing || !this.isConnected || !this.#list) return;
    this.#drawing = true;
    try {
      this.setValue(this.#template());
    } finally {
      this.#drawing = false;
    }
  }

  #onFocusIn = (event: FocusEvent) => {
    const row = (event.target as Element).closest<HTMLElement>(".virtual-row");
    const index = Number(row?.dataset.index);
    const list = this.#list as VirtualList<unknown>;
    if (row && index < list.items.length) this.#focused = { key: list.key(list.items[index], index), index };
  };

  #onFocusOut = (event: FocusEvent) => {
    if (!this.#box?.contains(event.relatedTarget as Node | null)) this.#focused = undefined;
  };
}

/** Draws `list` in a box of the class `virtual-list`, each row in one of the class `virtual-row`. */
export const virtualList = directive(VirtualListDirective) as <T>(list: VirtualList<T>) => unknown;
