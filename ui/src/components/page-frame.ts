import { html, nothing } from "lit-html";
import { dataAttributes } from "./controls";
import "./page-frame.css";

export interface BackButton {
  onClick(): void;
  /** "←" unless given. */
  text?: string;
  /** For screen readers; "Back to dashboard" unless given. */
  label?: string;
  /** The tooltip; "Back to dashboard" unless given. */
  title?: string;
  id?: string;
  className?: string;
  /** `data-` attributes, by their names without that prefix. */
  data?: Record<string, string>;
}

export interface PageFrame {
  title: unknown;
  subtitle?: unknown;
  back: BackButton;
  /** Buttons or badges at the right of the header. */
  actions?: unknown;
  /** At most 720, 960 (unless given) or 1200 pixels, or the whole window. */
  width?: "narrow" | "medium" | "wide" | "full";
  /** Exactly as high as the window, for a page whose panes scroll by themselves. */
  fill?: boolean;
  id?: string;
  className?: string;
  /** For screen readers. */
  label?: string;
  /** Further classes of the header's parts, for a page whose own names they carry. */
  classes?: { header?: string; heading?: string; title?: string; subtitle?: string; actions?: string };
}

/** A column that holds the header and then `body`, whose top-level elements are evenly spaced. */
export function pageFrame(frame: PageFrame, body: unknown) {
  const { title, subtitle, back, actions, width = "medium", fill, id, className = "", label, classes = {} } = frame;
  return html`
    <section
      id=${id ?? nothing}
      class="page page-${width} ${fill ? "page-fill" : ""} ${className}"
      aria-label=${label ?? nothing}
    >
      <header class="page-header ${classes.header ?? ""}">
        ${backButton(back)}
        <div class="page-heading ${classes.heading ?? ""}">
          <h1 class="page-title ${classes.title ?? ""}">${title}</h1>
          ${subtitle ? html`<span class="page-subtitle ${classes.subtitle ?? ""}">${subtitle}</span>` : nothing}
        </div>
        ${actions ? html`<div class="page-actions ${classes.actions ?? ""}">${actions}</div>` : nothing}
      </header>
      ${body}
    </section>
  `;
}

/** The header's back button, for a page that draws a header of its own. */
export function backButton(back: BackButton) {
  const { onClick, text = "←", label = "Back to dashboard", title = "Back to dashboard", id, className = "" } = back;
  return html`<button
    ${dataAttributes(back.data ?? {})}
    type="button"
    id=${id ?? nothing}
    class="back-btn ${className}"
    title=${title}
    aria-label=${label}
    @click=${() => onClick()}
  >${text}</button>`;
}

/** A card with a heading. */
export function section(title: unknown, body: unknown, className = "") {
  return html`<section class="card stack ${className}"><h2>${title}</h2>${body}</section>`;
}
