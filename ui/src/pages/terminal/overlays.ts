// The two tools that lie over the terminal: the secrets vault and the attach zone.

import { html } from "lit-html";
import { iconButton } from "../../components/controls";
import { type Modal, openModal } from "../../components/modal";
import type { PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { localStore } from "../../core/storage";
import { find } from "../../core/view";
import { secretsPage } from "../secrets/page";
import { type Note, wireAttachmentsPanel } from "./attachments";

export type OverlayKey = "secrets" | "attach";

const STORED_REQUEST = "tw.terminal.autoOpenOverlay";
const REQUEST_IN_ADDRESS = /[#&]?twAutoOpen=(secrets|attach)/;

/** The overlay that the chat page asked for, if any. A request is honoured once, so this also withdraws it. */
export function takeOverlayRequest(options: PageOptions): OverlayKey | undefined {
  const key = options.autoOpenOverlay ?? REQUEST_IN_ADDRESS.exec(location.hash)?.[1] ?? localStore.read(STORED_REQUEST);
  if (key !== "secrets" && key !== "attach") return undefined;
  localStore.write(STORED_REQUEST, "");
  const fragment = location.hash.replace(REQUEST_IN_ADDRESS, "").replace(/^&/, "#");
  if (fragment !== location.hash) history.replaceState(null, "", location.pathname + location.search + fragment);
  return key;
}

export function returnToRequestingPage(): void {
  window.__vavorodoHostBridge?.closeOverlay?.().catch(() => {});
}

export function openSecretsOverlay(owner: Scope, options: PageOptions): Modal {
  const { modal, body } = openOverlay(owner, "secrets", { label: "Secrets", title: "", close: "Close secrets" });
  void secretsPage.mount(body, { ...options, onBackToDashboard: modal.close }, modal.scope);
  return modal;
}

export function openAttachOverlay(owner: Scope, note: Note): Modal {
  const title = "📎 Attach files to next chat message";
  const { modal, body } = openOverlay(owner, "attach", { label: "Attach files", title, close: "Close attach zone" });
  void wireAttachmentsPanel(body, modal.scope, note);
  return modal;
}

function openOverlay(owner: Scope, key: OverlayKey, texts: { label: string; title: string; close: string }) {
  const modal = openModal(owner, {
    label: texts.label,
    className: "modal-wide",
    overlayClassName: `${key}-overlay`,
    content: ({ close }) => html`
      <header class="modal-header">
        <h2 ?hidden=${!texts.title}>${texts.title}</h2>
        ${iconButton("✕", texts.close, close, { id: `terminal-${key}-close`, className: "modal-close" })}
      </header>
      <div id="terminal-${key}-body"></div>
    `,
  });
  modal.element.id = `terminal-${key}-overlay`;
  return { modal, body: find(modal.element, `#terminal-${key}-body`) };
}
