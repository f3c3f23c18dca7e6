import { html, nothing, render } from "lit-html";
import "./toast.css";

export interface ToastOptions {
  kind?: "info" | "success" | "warn" | "error";
  /** In milliseconds: 7000 for an error and 4000 otherwise, unless given. */
  duration?: number;
  /** Only `true` keeps it until the user dismisses it. */
  sticky?: boolean;
  actionLabel?: string;
  action?: () => unknown;
}

const SLIDE_OUT_MS = 220;
let nextId = 1;

/** Shows a notice in the corner of the window, where it outlives the page. Returns its id. */
export function toast(message: string, options: ToastOptions = {}): number {
  const { kind = "info", duration = kind === "error" ? 7000 : 4000, sticky, actionLabel, action } = options;
  const id = nextId++;
  const dismiss = () => toast.dismiss(id);
  const act = () => {
    dismiss();
    action?.();
  };

  const element = document.createElement("div");
  element.className = `tw-toast tw-toast-${kind}`;
  element.setAttribute("role", kind === "error" ? "alert" : "status");
  element.dataset.toastId = String(id);
  const actionButton = html`<button type="button" class="tw-toast-action" @click=${act}>${actionLabel}</button>`;
  render(
    html`
      <span class="tw-toast-message">${message}</span>
      ${action && actionLabel ? actionButton : nothing}
      <button type="button" class="tw-toast-dismiss" aria-label="Dismiss" @click=${dismiss}>✕</button>
    `,
    element,
  );
  container().append(element);
  if (sticky !== true) setTimeout(dismiss, duration);
  return id;
}

/** Does nothing for a toast that is gone. */
toast.dismiss = (id: number): void => {
  const element = container().querySelector(`[data-toast-id="${id}"]`);
  if (!element) return;
  element.classList.add("tw-toast-leaving");
  setTimeout(() => element.remove(), SLIDE_OUT_MS);
};

/** Whether the toast is on the screen and not on its way out. */
toast.isShown = (id: number): boolean =>
  container().querySelector(`[data-toast-id="${id}"]:not(.tw-toast-leaving)`) !== null;

toast.clear = (): void => container().replaceChildren();

function container(): HTMLElement {
  const existing = document.getElementById("tw-toast-container");
  if (existing) return existing;
  const element = document.createElement("div");
  element.id = "tw-toast-container";
  element.setAttribute("role", "region");
  element.setAttribute("aria-label", "Notifications");
  return document.body.appendChild(element);
}
