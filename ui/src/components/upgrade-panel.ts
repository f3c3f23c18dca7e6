import { html } from "lit-html";
import { navigate } from "../core/navigation";
import { button } from "./controls";

/** Stands in for a page that the free tier may not use. */
export function upgradePanel(title: string, text: string, className: string, buttonClassName = "") {
  return html`
    <div class="empty-state ${className}">
      <span class="empty-state-icon" aria-hidden="true">🔒</span>
      <h2>${title}</h2>
      <p class="muted">${text}</p>
      ${button("See plans →", () => navigate("pricing"), { kind: "primary", className: buttonClassName })}
    </div>
  `;
}
