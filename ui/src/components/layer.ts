// The keyboard side of anything that lies over the page: modals, overlays, menus, the palette.

import type { Scope } from "../core/scope";

const TABBABLE = "a[href], button, input, select, textarea, summary, [tabindex]";

/** The open layers, the topmost last. */
const layers: HTMLElement[] = [];

/**
 * Until `scope` closes, the focus stays inside `element` and Escape calls `onEscape`, unless another layer lies on
 * top. The focus starts on the element marked `autofocus`, else on the first control, and returns afterwards.
 */
export function pushLayer(scope: Scope, element: HTMLElement, onEscape?: () => void): void {
  const opener = document.activeElement;
  layers.push(element);
  scope.onClose(() => {
    const wasOnTop = layers.at(-1) === element;
    layers.splice(layers.indexOf(element), 1);
    if (wasOnTop && opener instanceof HTMLElement) opener.focus();
  });

  const onKey = (event: KeyboardEvent) => {
    if (layers.at(-1) !== element || event.isComposing) return;
    if (event.key === "Tab" || event.code === "Tab") wrapFocus(event, element);
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopImmediatePropagation();
      onEscape?.();
    }
  };
  scope.on(document, "keydown", onKey, { capture: true });

  element.tabIndex = -1;
  (element.querySelector<HTMLElement>("[autofocus]") ?? tabStops(element)[0] ?? element).focus();
}

function tabStops(layer: HTMLElement): HTMLElement[] {
  return [...layer.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (element) => element.tabIndex >= 0 && !element.matches(":disabled") && element.getClientRects().length > 0,
  );
}

function wrapFocus(event: KeyboardEvent, layer: HTMLElement): void {
  const stops = event.shiftKey ? tabStops(layer).reverse() : tabStops(layer);
  const position = stops.indexOf(document.activeElement as HTMLElement);
  if (position >= 0 && position < stops.length - 1) return;
  event.preventDefault();
  stops[0]?.focus();
}
