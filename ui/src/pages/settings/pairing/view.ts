import { html, nothing } from "lit-html";
import { live } from "lit-html/directives/live.js";
import { repeat } from "lit-html/directives/repeat.js";
import { button } from "../../../components/controls";
import { loadingState } from "../../../components/states";
import type { Loadable } from "../../../core/loadable";
import { onValue } from "../../../core/view";
import { labelledRows } from "../rows";
import { type ListedPhone, type Pairing, pairingTime } from "./model";
import { QR_SIZE } from "./qr-code";

export interface PairingState {
  pairing: Loadable<Pairing>;
  /** The running actions: "register", "replace", "save", "unregister", or the id of a device that is being revoked. */
  busy: Set<string>;
  /** What the drop-folder box holds while that is not saved. */
  typedFolder?: string;
  advancedOpen: boolean;
  /** The image's address; absent while the code is hidden. */
  qr?: Loadable<string>;
}

export interface PairingActions {
  reload(): unknown;
  register(): unknown;
  replaceIdentity(): unknown;
  saveFolder(folder: string): unknown;
  revoke(deviceId: string): unknown;
  toggleQr(): unknown;
  unregister(): unknown;
}

export function pairingView(state: PairingState, actions: PairingActions) {
  const { pairing } = state;
  if (pairing.status === "loading") return loadingState("Loading mobile pairing…", "loading-slot");
  if (pairing.status === "failed") return errorCard(pairing.error, actions);
  const { status } = pairing.value;
  if (status.registered) return registeredCard(pairing.value, state, actions);
  return status.identity_damage
    ? damagedIdentityCard(status.identity_damage, state, actions)
    : unregisteredCard(state, actions);
}

function errorCard(error: unknown, { reload }: PairingActions) {
  return html`
    <div class="settings-error error stack" role="alert">
      <strong>Could not load mobile pairing.</strong>
      <span class="muted small">${String(error)}</span>
      <div class="row">${button("Retry", reload, { id: "pairing-retry", className: "settings-button" })}</div>
    </div>
  `;
}

function unregisteredCard({ busy }: PairingState, { register }: PairingActions) {
  const about = html`<p class="muted small">
    Registering gives your phone a target to pair with. The X25519 keypair is generated locally and never leaves this
    machine.
  </p>`;
  return actionCard("Not yet registered", about, {
    label: "Register this desktop",
    id: "pairing-register",
    onClick: register,
    busy: busy.has("register") && "Registering…",
  });
}

function damagedIdentityCard(damage: string, { busy }: PairingState, { replaceIdentity }: PairingActions) {
  const about = html`
    <p class="muted small">
      The file that holds this desktop's pairing key cannot be read, so the desktop cannot be registered with it.
    </p>
    <div class="pairing-damage code-block small">${damage}</div>
    <p class="muted small">
      A new identity takes its place, and the damaged file is kept beside it as identity.json.bad. Phones paired with
      this desktop before must pair again.
    </p>
  `;
  return actionCard("The pairing identity is damaged", about, {
    label: "Make a new identity",
    id: "pairing-replace-identity",
    onClick: replaceIdentity,
    busy: busy.has("replace") && "Making a new identity…",
  });
}

/** A card that asks for one thing to be done before anything else. */
function actionCard(
  title: string,
  about: unknown,
  action: { label: string; id: string; onClick: () => unknown; busy: string | false },
) {
  return html`
    <div class="pairing-card">
      <div class="pairing-card-section">
        <strong class="pairing-card-title">${title}</strong>
        ${about}
        <div class="row">
          ${button(action.label, action.onClick, {
            kind: "primary",
            id: action.id,
            className: "settings-button primary",
            busy: action.busy,
          })}
        </div>
      </div>
    </div>
  `;
}

function registeredCard({ status, phones }: Pairing, state: PairingState, actions: PairingActions) {
  return html`
    <div class="pairing-card">
      <div class="pairing-card-section pairing-meta">
        <strong class="pairing-card-title">Mobile pairing</strong>
        ${labelledRows("pairing-meta", [
          ["Instance", html`<code>${status.instance_id}</code>`],
          ["Active sessions", status.active_session_count],
          ["Paired phones", status.paired_device_count],
        ])}
      </div>
      <div class="pairing-card-section">
        <strong class="pairing-section-label">Paired phones</strong>
        ${phoneList(phones, state, actions)}
      </div>
      <div class="pairing-card-section">
        ${dropFolder(status.drop_folder, state, actions)} ${dropFolderDamage(status.drop_folder_damage)}
      </div>
      <div class="pairing-card-section">${advanced(state, actions)}</div>
    </div>
  `;
}

function phoneList(phones: ListedPhone[], { busy }: PairingState, { revoke }: PairingActions) {
  if (phones.length === 0) {
    return html`<p class="muted small">
      No phones paired yet. Open the Tidewell mobile app and sign in with the same account — pairing is automatic.
    </p>`;
  }
  const card = ({ device_id: id, ...phone }: ListedPhone) => html`
    <div class="pairing-device-card" data-device-id=${id}>
      <div class="grow">
        <strong>${phone.device_name || "(unnamed)"}</strong>
        <div class="muted small">fingerprint <code>${phone.fingerprint}</code></div>
        <div class="muted small">
          paired ${pairingTime(phone.paired_at_unix)} · last seen ${pairingTime(phone.last_seen_at_unix)}
        </div>
      </div>
      <button
        type="button"
        class="danger-button button-small settings-button danger small"
        data-action="revoke"
        data-device-id=${id}
        ?disabled=${busy.has(id)}
        @click=${() => revoke(id)}
      >${busy.has(id) ? "Revoking…" : "Revoke"}</button>
    </div>
  `;
  return html`<div class="pairing-device-list stack">${repeat(phones, (phone) => phone.device_id, card)}</div>`;
}

function dropFolder(saved: string, state: PairingState, { saveFolder }: PairingActions) {
  const shown = () => state.typedFolder ?? saved;
  const type = onValue((text) => {
    state.typedFolder = text;
  });
  return html`
    <label class="pairing-section-label" for="pairing-folder-input">Drop folder</label>
    <p class="muted small">Phone is sandboxed to this folder. Leave empty to disable phone FS access.</p>
    <div class="pairing-folder-row row">
      <input
        id="pairing-folder-input"
        class="settings-input grow"
        type="text"
        placeholder="/home/you/MobileDrop"
        spellcheck="false"
        .value=${live(shown())}
        @input=${type}
      />
      ${button("Save", () => saveFolder(shown()), {
        id: "pairing-folder-save",
        className: "settings-button",
        busy: state.busy.has("save") && "Saving…",
      })}
    </div>
  `;
}

function dropFolderDamage(damage: string | undefined) {
  if (!damage) return nothing;
  return html`
    <div class="pairing-folder-damage notice notice-warn stack" role="alert">
      <span>
        The saved drop folder could not be read, so none is shown. Saving a folder replaces it, and the damaged file is
        kept beside it as drop_folder.json.bad.
      </span>
      <span class="muted small">${damage}</span>
    </div>
  `;
}

function advanced(state: PairingState, { toggleQr, unregister }: PairingActions) {
  const keepOpenState = (event: Event) => {
    state.advancedOpen = (event.currentTarget as HTMLDetailsElement).open;
  };
  return html`
    <details class="pairing-advanced" ?open=${state.advancedOpen} @toggle=${keepOpenState}>
      <summary class="pairing-section-label">Advanced</summary>
      <div class="stack">
        ${button(state.qr?.status === "ready" ? "Hide QR" : "Show pairing QR code", toggleQr, {
          id: "pairing-show-qr",
          className: "settings-button",
        })}
        <div id="pairing-qr-host" ?hidden=${!state.qr}>${state.qr ? qrView(state.qr) : nothing}</div>
        ${button("Unregister this desktop", unregister, {
          kind: "danger",
          id: "pairing-unregister",
          className: "settings-button danger",
          disabled: state.busy.has("unregister"),
        })}
        <p class="muted small">
          Unregistering revokes every paired phone. You can re-register at any time (generates a fresh identity).
        </p>
      </div>
    </details>
  `;
}

function qrView(qr: Loadable<string>) {
  if (qr.status === "loading") return html`<p class="muted small">Building QR…</p>`;
  if (qr.status === "failed") return html`<div class="settings-error error">QR build failed: ${String(qr.error)}</div>`;
  return html`
    <div class="pairing-qr-wrap stack">
      <img src=${qr.value} alt="Pairing QR code" width=${QR_SIZE} height=${QR_SIZE} />
      <p class="muted small">Scan with the Tidewell mobile app.</p>
    </div>
  `;
}
