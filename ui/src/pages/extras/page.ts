import { html } from "lit-html";
import { button } from "../../components/controls";
import { pageFrame } from "../../components/page-frame";
import { navigate } from "../../core/navigation";
import type { Page } from "../../core/page";
import { createView } from "../../core/view";
import { usualShell } from "../terminal/model";
import { EXTRAS, EXTRAS_PACKAGE, type Extra } from "./catalog";
import "./style.css";

export const extrasPage: Page = {
  id: "extras",
  paletteItems: EXTRAS.map(({ name, icon, blurb, tags }) => ({
    id: `extras-${name}`,
    label: `Run ${name}`,
    category: "Extras",
    icon,
    hint: blurb,
    keywords: [name, "extras", "cli", ...tags],
    run: () => runInTerminal(name),
  })),
  mount(container, options, scope) {
    createView(scope, container, () => extrasView(options.onBackToDashboard));
  },
};

function runInTerminal(command: string): void {
  navigate("terminal", { defaultShell: usualShell(), initialCommand: command });
}

function extrasView(back: () => void) {
  return pageFrame(
    {
      title: "🛠 Extras",
      subtitle: "Companion CLI tools for Tidewell",
      width: "wide",
      className: "page-extras",
      back: { onClick: back },
    },
    html`
      <p class="extras-intro muted">
        Each card opens <code>${usualShell()}</code> in the Terminal page and runs the command live. Press Esc or click ✕
        in the Terminal toolbar to come back.
      </p>
      <div id="extras-grid" class="extras-grid grid">${EXTRAS.map(card)}</div>
      <footer class="extras-footer muted small">
        Install the tools with <code>npm install -g ${EXTRAS_PACKAGE}</code>. Update them with
        <code>npm update -g ${EXTRAS_PACKAGE}</code>.
      </footer>
    `,
  );
}

function card({ name, icon, blurb, tags }: Extra) {
  return html`
    <article class="card stack extras-card" data-cmd=${name}>
      <div class="extras-card-head row">
        <span class="extras-icon" aria-hidden="true">${icon}</span>
        <code class="extras-name">${name}</code>
      </div>
      <p class="extras-blurb muted">${blurb}</p>
      <div class="extras-tags row">${tags.map((tag) => html`<span class="badge extras-tag">${tag}</span>`)}</div>
      <div class="extras-actions">
        ${button("▶ Run in Terminal", () => runInTerminal(name), { className: "extras-run", data: { cmd: name } })}
      </div>
    </article>
  `;
}
