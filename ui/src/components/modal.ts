import { html, nothing } from "lit-html";
import type { Scope } from "../core/scope";
import { createView, find } from "../core/view";
import { dataAttributes, iconButton } from "./controls";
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
  /** Further classes of the backdrop, and its id. */
  overlayClassName?: string;
  overlayId?: string;
  /** Off unless given, so that a stray click loses nothing that was typed. */
  closeOnBackdrop?: boolean;
  /** On unless given. */
  closeOnEscape?: boolean;
  /** Asked before Escape or the backdrop closes the modal. */
  canDismiss?(): boolean;
  /** Further classes and attributes of the backdrop, for a modal whose own names it carries. */
  backdrop?: { className: string; data?: Record<string, string> };
}

/** Opens a modal over those already open. It closes with `owner` at the latest. */
export function openModal(owner: Scope, options: ModalOptions): Modal {
  const { label, content, className = "", overlayClassName = "", closeOnBackdrop, canDismiss, backdrop } = options;
  const scope = owner.child();
  const element = document.createElement("div");
  element.className = `modal-overlay ${overlayClassName}`;
  if (options.overlayId) element.id = options.overlayId;
  const modal: Modal = { element, scope, redraw: () => redraw(), close: () => scope.close() };
  const redraw = createView(
    scope,
    element,
    () => html`
      ${backdrop ? html`<div class="modal-backdrop ${backdrop.className}" ${dataAttributes(backdrop.data ?? {})}></div>` : nothing}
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
    const target = event.target as Element;
    if (closeOnBackdrop && (target === element || target.classList.contains("modal-backdrop"))) dismiss();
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
  /** Further classes of the header, its title and its close button. */
  className?: string;
  titleClassName?: string;
  closeClassName?: string;
  /** Further attributes of the close button. */
  closeData?: Record<string, string>;
  actions?: unknown;
  /** When given, the actions and the close button stand together in an element of this class. */
  actionsClassName?: string;
}

/** A heading with a close button, and further buttons before that. */
export function modalHeader(title: unknown, onClose: () => void, extra: ModalHeaderExtra = {}) {
  const { closeId, closeIcon = "✕", closeLabel = "Close", actions = nothing } = extra;
  const { className = "", titleClassName, closeClassName = "", closeData, actionsClassName } = extra;
  const close = iconButton(closeIcon, closeLabel, onClose, {
    id: closeId,
    className: `modal-close ${closeClassName}`,
    title: "Close",
    data: closeData,
  });
  const buttons = html`${actions}${close}`;
  return html`
    <header class="modal-header ${className}">
      <h2 class=${titleClassName ?? nothing}>${title}</h2>
      ${actionsClassName ? html`<div class="row ${actionsClassName}">${buttons}</div>` : buttons}
    </header>
  `;
}
