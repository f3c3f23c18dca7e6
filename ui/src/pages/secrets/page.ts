import { errorText } from "../../core/errors";
import { LOADING, load } from "../../core/loadable";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { SECRETS_PART, type Secret, type SecretsPart, secretsToStore } from "./model";
import { type SecretsState, secretsView } from "./view";
import "./style.css";

/** Shown inside the terminal's overlay, never on its own. */
export const secretsPage: Page = { id: "secrets", label: "Secrets", icon: "🔑", navigable: false, mount };

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: SecretsState = { listing: LOADING, secrets: [], parts: 0, saving: false, status: "" };
  const actions = { back: options.onBackToDashboard, save, refresh, remove, clearSession, showSecrets };
  const redraw = createView(scope, container, () => secretsView(state, actions));
  const latest = scope.latest();
  /** The parts of the list that have been asked for, and the places of the secrets last in view. */
  const asked = new Set<number>();
  let inView = [0, 0];
  await refresh();

  function update(changes: Partial<SecretsState>): void {
    Object.assign(state, changes);
    redraw();
  }

  async function refresh(): Promise<void> {
    update({ listing: LOADING });
    const listing = await latest(load(invoke<SecretsPart>("tw_secret_list", { offset: 0, limit: SECRETS_PART })));
    const secrets = Array.from<Secret | undefined>({ length: listing.status === "ready" ? listing.value.total : 0 });
    asked.clear();
    if (listing.status === "ready") {
      place(secrets, listing.value);
      asked.add(0);
    }
    update({ listing, secrets });
    // The list may stay where it was scrolled to, and then tells of no new range.
    showSecrets(inView[0] ?? 0, inView[1] ?? 0);
  }

  function place(secrets: (Secret | undefined)[], part: SecretsPart): void {
    part.secrets.forEach((secret, index) => {
      secrets[part.offset + index] = secret;
    });
  }

  function showSecrets(first: number, last: number): void {
    inView = [first, last];
    for (let part = Math.floor(first / SECRETS_PART); part <= Math.floor(last / SECRETS_PART); part++) {
      if (!asked.has(part) && part * SECRETS_PART < state.secrets.length) void listPart(part);
    }
  }

  async function listPart(part: number): Promise<void> {
    const { secrets } = state;
    asked.add(part);
    try {
      const args = { offset: part * SECRETS_PART, limit: SECRETS_PART };
      const answer = await scope.invoke<SecretsPart>("tw_secret_list", args);
      // Dropped when the list has been loaded anew meanwhile, and loaded anew when it has changed since.
      if (state.secrets !== secrets) return;
      if (answer.total !== secrets.length) return void refresh();
      place(secrets, answer);
      update({ parts: state.parts + 1 });
    } catch (error) {
      asked.delete(part);
      update({ listing: { status: "failed", error } });
    }
  }

  async function save(fields: FormData): Promise<void> {
    if (state.saving) return;
    const secrets = secretsToStore(fields);
    if (secrets.length === 0) return update({ status: "❌ At least one row must have a value" });
    update({ saving: true, status: "" });
    try {
      const stored: Secret[] = [];
      // Not through the scope: closing the page must not store half of a pair.
      for (const secret of secrets) stored.push(await invoke<Secret>("tw_secret_set_friendly", secret));
      for (const box of container.querySelectorAll<HTMLInputElement>("#sec-label, textarea")) box.value = "";
      update({ saving: false, status: stored });
      await refresh();
    } catch (error) {
      update({ saving: false, status: `❌ ${errorText(error)}` });
    }
  }

  async function remove(name: string): Promise<void> {
    if (!confirm(`Delete vault secret "${name}"? This cannot be undone.`)) return;
    try {
      await invoke("tw_secret_delete", { name });
      await refresh();
    } catch (error) {
      alert(`Delete failed: ${errorText(error)}`);
    }
  }

  async function clearSession(): Promise<void> {
    if (!confirm("Clear all Per Session secrets? (Vault entries are kept.)")) return;
    try {
      const count = await scope.invoke<number>("tw_secret_clear_session_ephemerals");
      update({ status: `Cleared ${count} Per Session entries.` });
      await refresh();
    } catch (error) {
      update({ status: `❌ ${errorText(error)}` });
    }
  }
}
