import { errorText } from "../../core/errors";
import { LOADING, load } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView, find } from "../../core/view";
import type { Provider, ProviderKey } from "./model";
import { type ProviderKeysState, providerKeysView, type Status } from "./view";
import "./style.css";

export const providerKeysPage: Page = {
  id: "provider-keys",
  label: "Provider Keys",
  icon: "🔑",
  paletteItems: [
    {
      id: "page.provider-keys",
      label: "Provider Keys",
      category: "Page",
      icon: "🔑",
      keywords: ["api key", "openai", "anthropic", "ollama", "byo", "bring your own", "secret"],
      run: () => navigate("provider-keys"),
    },
  ],
  mount,
};

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: ProviderKeysState = { keys: LOADING, statuses: new Map(), revealed: new Set() };
  const actions = { back: options.onBackToDashboard, save, remove, toggleReveal };
  const redraw = createView(scope, container, () => providerKeysView(state, actions));
  const latest = scope.latest();
  await refresh();

  // The cards stay up meanwhile, so that the scroll position and what was typed into other cards survive.
  async function refresh(): Promise<void> {
    state.keys = await latest(load(invoke<ProviderKey[]>("tw_list_provider_keys")));
    redraw();
  }

  function report({ id }: Provider, text: string, tone?: Status["tone"]): void {
    state.statuses.set(id, { text, tone });
    redraw();
  }

  function toggleReveal({ id }: Provider): void {
    if (!state.revealed.delete(id)) state.revealed.add(id);
    redraw();
  }

  /**
   * Runs a command that changes the provider's key; `change` gives the text of its success, which shows until the list
   * has reloaded. A failure stays.
   */
  async function apply(provider: Provider, busy: string, change: () => Promise<string>): Promise<void> {
    report(provider, busy);
    try {
      const done = await change();
      find<HTMLFormElement>(container, `.pk-card[data-provider="${provider.id}"] form`).reset();
      state.revealed.delete(provider.id);
      report(provider, `✅ ${done}`, "ok");
    } catch (error) {
      report(provider, `❌ ${errorText(error)}`, "failed");
      return;
    }
    await refresh();
    state.statuses.delete(provider.id);
    redraw();
  }

  async function save(provider: Provider, fields: FormData): Promise<void> {
    const text = (name: string) => String(fields.get(name) ?? "").trim();
    const args = { providerId: provider.id, apiKey: text("key"), baseUrl: text("base-url") || null };
    if (!args.apiKey) return report(provider, "❌ API key cannot be empty", "failed");
    await apply(provider, "Saving…", async () => {
      const saved = await scope.invoke<{ env_var: string; summary: ProviderKey }>("tw_set_provider_key", args);
      return `Saved as ${saved.env_var} (${saved.summary.value_len} chars).`;
    });
  }

  async function remove(provider: Provider): Promise<void> {
    const consequence = "Future requests will fall back to Nimbra's default routing.";
    if (!confirm(`Remove your ${provider.label} API key?\n\n${consequence}`)) return;
    await apply(provider, "Removing…", async () => {
      await scope.invoke("tw_clear_provider_key", { providerId: provider.id });
      return "Removed.";
    });
  }
}
