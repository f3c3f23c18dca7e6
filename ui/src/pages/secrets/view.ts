import { html, nothing } from "lit-html";
import { guard } from "lit-html/directives/guard.js";
import { button, field } from "../../components/controls";
import { type PageFrame, pageFrame, section } from "../../components/page-frame";
import { emptyState, errorBox, loadingState } from "../../components/states";
import { virtualList } from "../../components/virtual-list";
import { errorText } from "../../core/errors";
import type { Loadable } from "../../core/loadable";
import { onSubmit } from "../../core/view";
import { creationTime, KINDS, kindLabel, LIFETIMES, type Secret, type SecretsPart } from "./model";

export interface SecretsState {
  /** The first part of the list, with how many secrets there are. */
  listing: Loadable<SecretsPart>;
  /** The vault's entries and the secrets in memory, in the order of the list, each absent until its part has come. */
  secrets: (Secret | undefined)[];
  /** Parts placed in `secrets` so far, which is changed in place. */
  parts: number;
  saving: boolean;
  /** A message, or what the last save stored. */
  status: string | Secret[];
}

interface SecretsActions {
  back(): void;
  save(fields: FormData): void;
  refresh(): void;
  remove(name: string): void;
  clearSession(): void;
  /** Asks for the secrets at these places, when they have not come yet. */
  showSecrets(first: number, last: number): void;
}

/** What a row takes, until it is measured. */
const ROW_HEIGHT = 60;
const ENCRYPTION =
  "rc53.8 — AES-256-GCM at rest. Master key in OS keychain. Legacy plaintext vaults auto-migrate on first save.";

export function secretsView(state: SecretsState, actions: SecretsActions) {
  const frame: PageFrame = {
    title: "🔑 Secrets",
    className: "secrets-page",
    width: "narrow",
    back: {
      onClick: actions.back,
      id: "back-btn",
      label: "Back",
      className: "icon-link",
      data: { action: "secrets-back" },
    },
    classes: { header: "secrets-header" },
    actions: html`<span class="badge badge-ok" title=${ENCRYPTION}>🔒 Encrypted at rest</span>`,
  };
  return pageFrame(
    frame,
    html`
      ${section("Add a secret", addForm(state, actions), "secrets-add")}
      ${listSection(state, actions)}
      <footer class="secrets-footer stack muted small">
        <p>
          <strong>How this protects you:</strong> Vault entries are sealed on this machine with AES-256-GCM, under a
          key that your system's keychain holds, and never written in the clear. Once and Per Session entries live in
          memory only and never touch disk.
        </p>
        <p>
          <strong>What it does not do:</strong> TW puts no secret into the chat or the agent's commands. A
          <code>$STRIPE_KEY</code> typed in chat is sent to Nimbra as it is, and nothing expands
          <code>${"<<secret:STRIPE_KEY>>"}</code> by itself, so the AI sees whatever you type: never paste a secret's
          value into the chat.
        </p>
      </footer>
    `,
  );
}

function addForm({ saving, status }: SecretsState, { save }: SecretsActions) {
  const labelBox = html`<input id="sec-label" name="label" autocomplete="off"
    placeholder="e.g. Strip Key, sudo password, GitHub PAT" />`;
  return html`
    <p class="muted small">
      Type whatever you want — we'll normalize it. "Strip Key", "sudo password", "STRIPE_KEY" all become a clean
      shell-style name such as <code>STRIPE_KEY</code>.
    </p>
    <form class="secrets-form form" @submit=${onSubmit(save)}>
      ${field("What is it for?", labelBox)}
      ${kindChoice(1, "key")}
      ${field("Value", valueBox("sec-value", "value-1", "paste the secret here (multi-line OK)"))}
      <details class="secrets-row-2">
        <summary class="muted">Add a second value (optional — e.g. username + password pair)</summary>
        <div class="form">
          ${kindChoice(2, "password")}
          ${field("Value (row 2)", valueBox("sec-value-2", "value-2", "leave empty to skip row 2"))}
        </div>
      </details>
      ${lifetimeChoice()}
      <div class="row">
        <button id="sec-set" class="primary-button" aria-busy=${saving} ?disabled=${saving}>
          ${saving ? "Saving…" : "Save secret"}
        </button>
        <span id="sec-set-status" class="grow muted small" role="status">
          ${typeof status === "string" ? status : storedNotice(status)}
        </span>
      </div>
    </form>
  `;
}

function valueBox(id: string, name: string, placeholder: string) {
  const saveOnCtrlEnter = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || !(event.ctrlKey || event.metaKey)) return;
    event.preventDefault();
    (event.currentTarget as HTMLTextAreaElement).form?.requestSubmit();
  };
  return html`<textarea id=${id} name=${name} class="mono" rows="3" placeholder=${placeholder} autocomplete="off"
    spellcheck="false" @keydown=${saveOnCtrlEnter}></textarea>`;
}

function kindChoice(row: number, ticked: string) {
  const chip = ([kind, label]: [string, string]) => html`
    <label class="kind-chip">
      <input type="checkbox" name="kind-${row}" value=${kind} ?checked=${kind === ticked} />${label}
    </label>
  `;
  return html`
    <div class="field">
      <span>Type</span>
      <div class="secrets-kinds" role="group" aria-label="Secret type (row ${row})">${[...KINDS].map(chip)}</div>
    </div>
  `;
}

function lifetimeChoice() {
  const options = [...LIFETIMES].map(
    ([lifetime, { label, detail }]) => html`
      <label class="lifetime-option" data-lifetime=${lifetime}>
        <input type="radio" name="lifetime" value=${lifetime} ?checked=${lifetime === "vault"} />
        <span>${label}<small class="muted">${detail}</small></span>
      </label>
    `,
  );
  return html`
    <div class="field">
      <span>How long should we keep it?</span>
      <div class="secrets-lifetimes" role="radiogroup" aria-label="Lifetime">${options}</div>
    </div>
  `;
}

function storedNotice(stored: Secret[]) {
  const names = stored.map(({ name }, index) => html`${index > 0 ? ", " : ""}<code>${name}</code>`);
  const length = stored.reduce((sum, secret) => sum + secret.value_len, 0);
  const pill = lifetimePill(stored[0]?.lifetime ?? "");
  return html`✅ Stored${stored.length > 1 ? " each" : ""} as ${names} ${pill} (${length} chars total)`;
}

function lifetimePill(lifetime: string) {
  return html`<span class="lifetime-pill" data-lifetime=${lifetime}>${LIFETIMES.get(lifetime)?.label ?? lifetime}</span>`;
}

function listSection(state: SecretsState, actions: SecretsActions) {
  const clear = { kind: "link", id: "sec-clear-session", title: "Remove all per-session entries" } as const;
  return html`
    <section class="secrets-list-section card stack">
      <header class="row">
        <h2 class="grow">Stored secrets</h2>
        ${button("Clear Per Session", actions.clearSession, clear)}
        ${button("Refresh", actions.refresh, { kind: "link", id: "sec-refresh" })}
      </header>
      <div id="secrets-list">
        ${guard([state.listing, state.secrets, state.parts], () => list(state, actions))}
      </div>
      <p class="muted small">
        Values are never shown here — only their length and lifetime. Use the Vault entries for permanent storage; Once
        and Per Session are gone after their lifetime ends.
      </p>
    </section>
  `;
}

function list({ listing, secrets }: SecretsState, { remove, showSecrets }: SecretsActions) {
  if (listing.status === "loading") return loadingState();
  const rows = virtualList<Secret | undefined>({
    items: secrets,
    key: (secret, index) => secret?.name ?? `#${index}`,
    estimate: () => ROW_HEIGHT,
    label: "Stored secrets",
    onRange: showSecrets,
    row: (secret) => (secret ? row(secret, remove) : PENDING_ROW),
  });
  const error = listing.status === "failed" ? errorText(listing.error) : listing.value.vault_error;
  if (error !== undefined) return [errorBox(`Failed to load: ${error}`), secrets.length > 0 ? rows : nothing];
  return secrets.length > 0 ? rows : emptyState({ title: "No secrets stored yet. Add one above." });
}

const PENDING_ROW = html`<div class="secret-row" aria-busy="true"><span class="muted">…</span></div>`;

function row({ name, lifetime, kind, value_len, created_at }: Secret, remove: (name: string) => void) {
  const deleteButton = html`<button type="button" class="link-button secret-delete danger" data-name=${name}
    @click=${() => remove(name)}>Delete</button>`;
  return html`
    <div class="secret-row" data-name=${name}>
      ${lifetimePill(lifetime)}
      <div>
        <div class="secret-name mono">${name}</div>
        <div class="muted small">${kindLabel(kind)} · ${value_len} chars · created ${creationTime(created_at)}</div>
      </div>
      ${lifetime === "vault" ? deleteButton : nothing}
    </div>
  `;
}
