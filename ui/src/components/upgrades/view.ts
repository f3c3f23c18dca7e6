import { html, nothing } from "lit-html";
import { button, progressBar } from "../controls";
import type { UpgradeState } from "./model";

export interface UpgradeActions {
  check(): unknown;
  install(): unknown;
  restart(): unknown;
}

const FINISHING: Partial<Record<UpgradeState["state"], string>> = { installing: "Installing…", saving: "Saving…" };

const STATUS_CLASSES: Partial<Record<UpgradeState["state"], string>> = {
  error: "tw-updates-error",
  "up-to-date": "tw-updates-ok",
  installed: "tw-updates-ok",
  "restart-windows": "tw-updates-warn",
};

export function upgradesView(current: UpgradeState, restarting: boolean, actions: UpgradeActions) {
  const { state, message, notes, installCommand } = current;
  const working = state === "downloading" || state === "installing" || state === "saving";
  return html`
    <div class="tw-updates-block">
      <div class="tw-updates-head">
        <div class="grow">
          <div class="tw-updates-title">Updates</div>
          <div id="tw-updates-status" class="tw-updates-sub ${STATUS_CLASSES[state] ?? ""}" role="status">${message}</div>
        </div>
        <div class="tw-updates-actions" ?hidden=${working}>${buttons(current, restarting, actions)}</div>
      </div>
      ${installCommand ? html`<pre id="tw-updates-command" class="code-block tw-updates-command">${installCommand}</pre>` : nothing}
      <div id="tw-updates-progress" class="tw-updates-progress" ?hidden=${!working}>${progress(current)}</div>
      <div id="tw-updates-notes" class="tw-updates-notes" ?hidden=${!notes}>
        ${notes ? html`<strong>What's new</strong><pre class="code-block">${notes}</pre>` : nothing}
      </div>
    </div>
  `;
}

function buttons({ state, installs }: UpgradeState, restarting: boolean, { check, install, restart }: UpgradeActions) {
  const primary = { kind: "primary", className: "tw-updates-btn tw-updates-btn-primary" } as const;
  // Where Tidewell installs nothing, it offers only what it does.
  const getIt = installs ? "Download & install" : "Download & verify";
  return [
    button("Check for upgrades", check, {
      id: "tw-updates-check",
      className: "tw-updates-btn",
      busy: state === "checking" && "Checking…",
    }),
    state === "available" ? button(getIt, install, { ...primary, id: "tw-updates-install" }) : nothing,
    state === "restart-required"
      ? button("Restart now", restart, { ...primary, id: "tw-updates-restart", disabled: restarting })
      : nothing,
  ];
}

function progress({ state, percent = 0 }: UpgradeState) {
  return html`
    ${progressBar(percent, "Download", "tw-updates-progress-bar", { id: "tw-updates-progress-fill" })}
    <span id="tw-updates-progress-text" class="muted small">${FINISHING[state] ?? `${percent}%`}</span>
  `;
}
