/** A part of a long list, as a command that answers a part at a time gives it. */
export interface ListPart<T> {
  items: readonly T[];
  /** Of the first of `items` among all. */
  offset: number;
  total: number;
}

interface ListPartsOptions<T> {
  /** Asks the command for `limit` items from `offset` on. */
  fetch(offset: number, limit: number): Promise<ListPart<T>>;
  /** A part has been placed in `items`. */
  placed(): void;
  failed(error: unknown): void;
  /** A part told of another total than the list has, which is then to be loaded anew; without this, it is placed. */
  changed?(): void;
}

/**
 * The parts of a long list that a page has asked its command for. The page draws `items`, which has a place for every
 * item and `undefined` where its part has not come yet, and tells `show` which places are in view.
 */
export class ListParts<T> {
  items: (T | undefined)[] = [];
  readonly #size: number;
  readonly #options: ListPartsOptions<T>;
  readonly #asked = new Set<number>();
  /** The places last in view. */
  #inView = [0, 0];

  constructor(size: number, options: ListPartsOptions<T>) {
    this.#size = size;
    this.#options = options;
  }

  /** Starts anew from the list's first part. */
  begin(first: ListPart<T>): void {
    this.clear();
    this.items = Array.from<T | undefined>({ length: first.total });
    this.#place(this.items, first);
    this.#asked.add(Math.floor(first.offset / this.#size));
  }

  /** Drops every part, as for a list that could not be loaded. */
  clear(): void {
    this.items = [];
    this.#asked.clear();
  }

  /** Asks for the parts of these places that have not been asked for. */
  show(first: number, last: number): void {
    this.#inView = [first, last];
    for (let part = Math.floor(first / this.#size); part <= Math.floor(last / this.#size); part++) {
      if (!this.#asked.has(part) && part * this.#size < this.items.length) void this.#ask(part);
    }
  }

  /** As `show`, for the places last in view: a list drawn anew may stay where it was scrolled to, and tells of none. */
  showAgain(): void {
    this.show(this.#inView[0] ?? 0, this.#inView[1] ?? 0);
  }

  async #ask(part: number): Promise<void> {
    const { items } = this;
    this.#asked.add(part);
    try {
      const answer = await this.#options.fetch(part * this.#size, this.#size);
      // Dropped when the list has been loaded anew meanwhile.
      if (this.items !== items) return;
      if (answer.total !== items.length && this.#options.changed) return this.#options.changed();
      this.#place(items, answer);
      this.#options.placed();
    } catch (error) {
      this.#asked.delete(part);
      this.#options.failed(error);
    }
  }

  #place(items: (T | undefined)[], { items: part, offset }: ListPart<T>): void {
    part.forEach((item, index) => {
      items[offset + index] = item;
    });
  }
}
