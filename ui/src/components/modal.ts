import { html, nothing } from "lit-html";
import type { Scope } from "../core/scope";
import { createView, find } from "../core/view";
import { iconButton } from "./controls";
import { pushLayer } from "./layer";
import "./modal.css";

export interface Modal {
  /** The backdrop, which holds the box. */
  readonly element: HTMLElement;
  /** Closes with the modal: use it for the modal's own calls, and `scope.onClose` to learn of the end. */
  readonly scope: Scope;
  redraw(): void;
  close(): void;
}

export interface ModalOptions {
  /** For screen readers. */
  label: string;
  content(modal: Modal): unknown;
  /** Further classes of the box, such as `modal-wide`. */
  className?: string;
  /** Further classes of the backdrop. */
  overlayClassName?: string;
  /** Off unless given, so that a stray click loses nothing that was typed. */
  closeOnBackdrop?: boolean;
  /** On unless given. */
  closeOnEscape?: boolean;
  /** Asked before Escape or the backdrop closes the modal. */
  canDismiss?(): boolean;
}

/** Opens a modal over those already open. It closes with `owner` at the latest. */
export function openModal(owner: Scope, options: ModalOptions): Modal {
  const { label, content, className = "", overlayClassName = "", closeOnBackdrop, canDismiss } = options;
  const scope = owner.child();
  const element = document.createElement("div");
  element.className = `modal-overlay ${overlayClassName}`;
  const modal: Modal = { element, scope, redraw: () => redraw(), close: () => scope.close() };
  const redraw = createView(
    scope,
    element,
    () => html`
      <div class="modal ${className}" role="dialog" aria-modal="true" aria-label=${label}>${content(modal)}</div>
    `,
  );
  if (scope.closed) return modal;

  const dismiss = () => {
    if (canDismiss?.() ?? true) modal.close();
  };
  document.body.append(element);
  scope.onClose(() => element.remove());
  scope.on(element, "mousedown", (event) => {
    if (closeOnBackdrop && event.target === element) dismiss();
  });
  pushLayer(scope, find(element, ".modal"), options.closeOnEscape === false ? undefined : dismiss);
  return modal;
}

export interface ModalHeaderExtra {
  closeId?: string;
  /** "✕" unless given. */
  closeIcon?: string;
  /** For screen readers; "Close" unless given. The tooltip is always "Close". */
  closeLabel?: string;
  actions?: unknown;
}

/** A heading with a close button, and further buttons before that. */
export function modalHeader(title: unknown, onClose: () => void, extra: ModalHeaderExtra = {}) {
  const { closeId, closeIcon = "✕", closeLabel = "Close", actions = nothing } = extra;
  return html`
    <header class="modal-header">
      <h2>${title}</h2>
      ${actions}
      ${iconButton(closeIcon, closeLabel, onClose, { id: closeId, className: "modal-close", title: "Close" })}
    </header>
  `;
}
