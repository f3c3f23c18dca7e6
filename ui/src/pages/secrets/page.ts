import { errorText } from "../../core/errors";
import { LOADING, load, optional } from "../../core/loadable";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { mergeSecrets, type Secret, type SecretSummary, secretsToStore } from "./model";
import { type SecretsState, secretsView } from "./view";
import "./style.css";

/** Shown inside the terminal's overlay, never on its own. */
export const secretsPage: Page = { id: "secrets", label: "Secrets", icon: "🔑", navigable: false, mount };

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: SecretsState = { vault: LOADING, secrets: [], saving: false, status: "" };
  const actions = { back: options.onBackToDashboard, save, refresh, remove, clearSession };
  const redraw = createView(scope, container, () => secretsView(state, actions));
  const latest = scope.latest();
  await refresh();

  function update(changes: Partial<SecretsState>): void {
    Object.assign(state, changes);
    redraw();
  }

  async function refresh(): Promise<void> {
    update({ vault: LOADING });
    const [vault, inMemory = []] = await latest(
      Promise.all([
        load(invoke<SecretSummary[]>("tw_secret_list")),
        optional(invoke<Secret[]>("tw_secret_list_ephemerals"), "[secrets] tw_secret_list_ephemerals failed:"),
      ]),
    );
    // Once for each answer: the list is drawn again at every change of the page.
    update({ vault, secrets: mergeSecrets(vault.status === "ready" ? vault.value : [], inMemory) });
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
