import type { Invoke } from "../bridge/types";
import { invoke, listen } from "./shell";

/** Passes on a promise's outcome, or stays pending for ever when that outcome is no longer wanted. */
export type Guard = <T>(promise: Promise<T>) => Promise<T>;

/**
 * The lifetime of a mounted page, or of a part of one. Whatever is started through a scope ends when it closes, so a
 * page needs no clean-up code of its own.
 */
export class Scope {
  readonly #cleanups = new Set<() => void>();
  #closed = false;

  get closed(): boolean {
    return this.#closed;
  }

  /** Runs the clean-ups, newest first. One that throws does not stop the others. */
  close(): void {
    if (this.#closed) return;
    this.#closed = true;
    for (const cleanup of [...this.#cleanups].reverse()) {
      try {
        cleanup();
      } catch (error) {
        console.error("[scope] clean-up threw:", error);
      }
    }
  }

  /** Runs `cleanup` once: at the close (at once, if that is past), or earlier through the function returned. */
  onClose(cleanup: () => void): () => void {
    const once = () => {
      if (this.#cleanups.delete(once)) cleanup();
    };
    this.#cleanups.add(once);
    if (this.#closed) once();
    return once;
  }

  /** A scope that closes with this one at the latest. */
  child(): Scope {
    const child = new Scope();
    child.onClose(this.onClose(() => child.close()));
    return child;
  }

  /** The code after `await scope.guard(…)`, `catch` and `finally` included, never runs once the scope has closed. */
  readonly guard: Guard = (promise) => settleIf(promise, () => !this.#closed);

  /** Calls a command under `guard`. */
  readonly invoke: Invoke = (command, args) => this.guard(invoke(command, args));

  /** A guard that also drops every promise but the last one given to it, for loads that can overtake each other. */
  latest(): Guard {
    let newest: unknown;
    return (promise) => {
      newest = promise;
      return settleIf(promise, () => !this.#closed && newest === promise);
    };
  }

  /** Returns the function that cancels the timer. */
  setTimeout(action: () => void, milliseconds: number): () => void {
    const timer = setTimeout(() => {
      cancel();
      action();
    }, milliseconds);
    const cancel = this.onClose(() => clearTimeout(timer));
    return cancel;
  }

  /** Returns the function that stops the timer. */
  setInterval(action: () => void, milliseconds: number): () => void {
    const timer = setInterval(action, milliseconds);
    return this.onClose(() => clearInterval(timer));
  }

  /** Listens to a DOM event. Returns the function that stops listening. */
  on<E extends Event = Event>(
    target: EventTarget,
    type: string,
    handler: (event: E) => void,
    options?: AddEventListenerOptions,
  ): () => void {
    target.addEventListener(type, handler as EventListener, options);
    return this.onClose(() => target.removeEventListener(type, handler as EventListener, options));
  }

  /** Listens to an event of the application. */
  async listen<T>(event: string, handler: (payload: T) => void): Promise<void> {
    const unlisten = await listen<T>(event, ({ payload }) => {
      if (!this.#closed) handler(payload);
    });
    this.onClose(unlisten);
  }
}

function settleIf<T>(promise: Promise<T>, wanted: () => boolean): Promise<T> {
  return new Promise((resolve, reject) => {
    promise.then(
      (value) => wanted() && resolve(value),
      (error) => wanted() && reject(error),
    );
  });
}
