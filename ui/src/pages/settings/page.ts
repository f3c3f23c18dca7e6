import { html, nothing } from "lit-html";
import { button } from "../../components/controls";
import { pageFrame, section } from "../../components/page-frame";
import { errorText } from "../../core/errors";
import { navigate, showFatal } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView, find } from "../../core/view";
import { SECTIONS, type Section } from "./sections";
import "./style.css";

export const settingsPage: Page = {
  id: "settings",
  label: "Settings",
  paletteItems: [
    {
      id: "page.settings",
      label: "Settings",
      category: "Page",
      icon: "⚙️",
      keywords: ["config", "preferences", "options"],
      run: () => navigate("settings"),
    },
  ],
  mount,
};

const SIGN_OUT_QUESTION =
  "Sign out of Tidewell? Your chat history in VavoRodo will remain, but you'll need to log in again next time.";

function mount(container: HTMLElement, options: PageOptions, scope: Scope): void {
  createView(scope, container, () => settingsView(options));
  for (const { slot, mount } of SECTIONS.flatMap(({ panels }) => panels)) {
    void mount(find(container, `#${slot}`), scope.child(), options);
  }
}

function settingsView({ onBackToDashboard, onNeedsLogin }: PageOptions) {
  return pageFrame(
    {
      title: "Settings",
      width: "narrow",
      className: "settings-page dashboard",
      classes: { header: "dashboard-header", title: "logo" },
      back: { onClick: onBackToDashboard, id: "settings-back", text: "← Back to Dashboard", className: "back-link" },
    },
    html`
      ${SECTIONS.map(sectionView)}
      <section class="settings-section signout-section">
        ${button("Sign out of Tidewell", () => signOut(onNeedsLogin), { kind: "danger", id: "signout-btn" })}
      </section>
    `,
  );
}

function sectionView({ title, intro, panels }: Section) {
  const body = html`
    ${intro ? html`<p class="muted small">${intro}</p>` : nothing}
    ${panels.map(({ slot }) => html`<div id=${slot}></div>`)}
  `;
  return section(title, body, "settings-section");
}

async function signOut(onSignedOut: () => void): Promise<void> {
  if (!confirm(SIGN_OUT_QUESTION)) return;
  try {
    await invoke("nimbra_logout");
    onSignedOut();
  } catch (error) {
    showFatal(`Sign out failed: ${errorText(error)}`);
  }
}
