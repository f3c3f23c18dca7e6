import { errorText } from "../../core/errors";
import { type ListPart, ListParts } from "../../core/list-parts";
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
  const parts = new ListParts<Secret>(SECRETS_PART, {
    fetch: async (offset, limit) => partOf(await scope.invoke<SecretsPart>("tw_secret_list", { offset, limit })),
    placed: () => update({ parts: state.parts + 1 }),
    failed: (error) => update({ listing: { status: "failed", error } }),
    changed: () => void refresh(),
  });
  await refresh();

  function update(changes: Partial<SecretsState>): void {
    Object.assign(state, changes);
    redraw();
  }

  async function refresh(): Promise<void> {
    update({ listing: LOADING });
    const listing = await latest(load(invoke<SecretsPart>("tw_secret_list", { offset: 0, limit: SECRETS_PART })));
    if (listing.status === "ready") parts.begin(partOf(listing.value));
    else parts.clear();
    update({ listing, secrets: parts.items });
    parts.showAgain();
  }

  function showSecrets(first: number, last: number): void {
    parts.show(first, last);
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

function partOf({ secrets, offset, total }: SecretsPart): ListPart<Secret> {
  return { items: secrets, offset, total };
}
