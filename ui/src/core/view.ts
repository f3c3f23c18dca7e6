import { type RootPart, render } from "lit-html";
import { markHookedElements } from "./modules";
import type { Scope } from "./scope";

/**
 * Draws `template` now, and returns the function that draws it again. That does nothing once `scope` has closed, and
 * the close disconnects what was drawn: a directive in it ends what it set up (a virtual list its listeners and
 * observers), so that a page left costs nothing more.
 */
export function createView(scope: Scope, container: HTMLElement, template: () => unknown): () => void {
  let drawn: RootPart | undefined;
  const redraw = () => {
    if (scope.closed) return;
    drawn = render(template(), container);
    markHookedElements();
  };
  redraw();
  scope.onClose(() => drawn?.setConnected(false));
  return redraw;
}

/** Puts `content` in place of what `root` holds, which is one page host or none. */
export function replaceRootContent(root: HTMLElement, content: Node): void {
  // WebKit does not repaint where the boxes were that it removes under an element without a box of its own, as a
  // page host is (display: contents), and the page before would stay on the screen around the next one. Emptied first,
  // each host loses its content as an element with a box.
  for (const host of root.children) host.replaceChildren();
  root.replaceChildren(content);
}

/** An element that the caller has drawn itself, so that its absence is a bug. */
export function find<E extends Element = HTMLElement>(parent: ParentNode, selector: string): E {
  const element = parent.querySelector<E>(selector);
  if (!element) throw new Error(`no element matches ${selector}`);
  return element;
}

/** A submit handler that keeps the browser from sending the form, and passes on its named fields. */
export function onSubmit(handler: (fields: FormData) => void): (event: SubmitEvent) => void {
  return (event) => {
    event.preventDefault();
    handler(new FormData(event.currentTarget as HTMLFormElement));
  };
}

/** An input or change handler that passes on the control's value. */
export function onValue(handler: (value: string) => void): (event: Event) => void {
  return (event) => handler((event.currentTarget as HTMLInputElement).value);
}
