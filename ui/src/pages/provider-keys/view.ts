import { html, nothing } from "lit-html";
import { badge, button, externalLink, field, iconButton } from "../../components/controls";
import { type PageFrame, pageFrame } from "../../components/page-frame";
import { whenLoaded } from "../../components/states";
import type { Loadable } from "../../core/loadable";
import { onSubmit } from "../../core/view";
import { PROVIDERS, type Provider, type ProviderKey } from "./model";

export interface Status {
  text: string;
  tone?: "ok" | "failed";
}

export interface ProviderKeysState {
  keys: Loadable<ProviderKey[]>;
  /** By provider id. */
  statuses: Map<string, Status>;
  /** The ids of the providers whose key box shows its text. */
  revealed: Set<string>;
}

interface ProviderKeysActions {
  back(): void;
  save(provider: Provider, fields: FormData): void;
  remove(provider: Provider): void;
  toggleReveal(provider: Provider): void;
}

const ENCRYPTION =
  "Lesson 713 — your keys are stored AES-256-GCM in the local vault. They are set in the Tidewell process env so the vavorodo runtime can use them; they never leave your machine.";

const INTRO = html`
  <section class="provider-keys-intro stack">
    <p>
      <strong>Bring your own API key</strong> for any provider below. Once saved, Tidewell will route requests for that
      provider through your account instead of Nimbra's billing. Keys are stored encrypted in the local vault and never
      sent to Nimbra.
    </p>
    <p class="muted small">
      You can mix and match — use Nimbra for the default chat, your own OpenAI key for code generation, your own Ollama
      Cloud key for open models. Each provider's requests go to whichever account owns the key.
    </p>
  </section>
`;

const FOOTER = html`
  <footer class="provider-keys-footer stack muted small">
    <p>
      <strong>How this works:</strong> when you save a key, TW writes it to the encrypted vault AND sets the matching env
      var (<code>OPENAI_API_KEY</code>, <code>ANTHROPIC_API_KEY</code>, …) in the Tidewell process. The vavorodo runtime
      reads <code>process.env.X</code> at request time and routes accordingly. Restarting TW restores the env from the
      vault automatically.
    </p>
    <p>
      <strong>Tip:</strong> if you only run Ollama locally (127.0.0.1:11434), set <code>OLLAMA_API_KEY</code> to any
      non-empty value — no real key needed. For Ollama Cloud, paste your real key from ollama.com.
    </p>
  </footer>
`;

export function providerKeysView(state: ProviderKeysState, actions: ProviderKeysActions) {
  const frame: PageFrame = {
    title: "🔑 Provider Keys",
    className: "provider-keys-page",
    back: { onClick: actions.back, id: "pk-back-btn", label: "Back", className: "icon-link" },
    classes: { header: "provider-keys-header" },
    actions: html`<span class="badge badge-ok" title=${ENCRYPTION}>🔒 Encrypted at rest</span>`,
  };
  const cards = whenLoaded(state.keys, { loading: "Loading…", failed: "Failed to load provider keys" }, (keys) => {
    const stored = new Map(keys.filter((key) => key.is_set).map((key) => [key.provider_id, key]));
    return PROVIDERS.map((provider) => card(provider, stored.get(provider.id), state, actions));
  });
  return pageFrame(
    frame,
    html`${INTRO}<section id="pk-list" class="provider-keys-list grid">${cards}</section>${FOOTER}`,
  );
}

function card(
  provider: Provider,
  stored: ProviderKey | undefined,
  state: ProviderKeysState,
  actions: ProviderKeysActions,
) {
  const status = state.statuses.get(provider.id);
  const removeButton = button("Remove", () => actions.remove(provider), { kind: "link", className: "pk-clear danger" });
  return html`
    <div class="pk-card card stack" data-provider=${provider.id}>
      <header class="pk-card-header row">
        <span class="pk-icon" aria-hidden="true">${provider.icon}</span>
        <div class="grow">
          <h2 class="pk-label">${provider.label}</h2>
          <span class="pk-env mono muted small">${provider.variable}</span>
        </div>
        ${pill(stored)}
      </header>
      <form class="pk-card-body stack" @submit=${onSubmit((fields) => actions.save(provider, fields))}>
        <p class="pk-help muted">${provider.help}</p>
        ${keyField(provider, state.revealed.has(provider.id), actions)}
        ${provider.local ? baseUrlField(stored?.base_url ?? "") : nothing}
        <div class="pk-actions row">
          <button class="primary-button pk-save">${stored ? "Update key" : "Save key"}</button>
          ${stored ? removeButton : nothing}
        </div>
        <p class="pk-status muted small" role="status" data-tone=${status?.tone ?? nothing}>${status?.text}</p>
      </form>
    </div>
  `;
}

function pill(stored?: ProviderKey) {
  if (!stored) return html`<span class="pk-pill pk-pill-none">${badge("Not set")}</span>`;
  const title = `Stored in vault as ${stored.env_var} (${stored.value_len} chars)`;
  return html`<span class="pk-pill pk-pill-ok" title=${title}>${badge("✓ Set", "ok")}</span>`;
}

function keyField(provider: Provider, revealed: boolean, { toggleReveal }: ProviderKeysActions) {
  const box = html`
    <span class="pk-input-row row">
      <input class="pk-key-input grow" name="key" type=${revealed ? "text" : "password"} autocomplete="off"
        spellcheck="false" placeholder=${provider.placeholder ?? `${provider.prefix}…`} />
      ${iconButton("👁", "Show / hide key", () => toggleReveal(provider), { className: "pk-toggle-visibility" })}
    </span>
  `;
  const hint = html`${keyHint(provider)} ${externalLink(`https://${provider.keyPage}`, "Get one →")}`;
  return field("API key", box, hint, "pk-field");
}

function keyHint({ label, keyPage, prefix, namesPrefix, local }: Provider) {
  if (local) {
    return `For Ollama Cloud: get a key at ${keyPage}. For local Ollama (127.0.0.1:11434), any non-empty value works.`;
  }
  const where = `Get one at ${keyPage.split("/")[0]}.`;
  return namesPrefix ? html`${label} keys start with <code>${prefix}</code>. ${where}` : where;
}

// Bound as the attribute, which is what a reset of the form goes back to.
function baseUrlField(stored: string) {
  const box = html`<input class="pk-base-url" name="base-url" value=${stored} autocomplete="off" spellcheck="false"
    placeholder="https://ollama.com/v1  (or http://localhost:11434/v1)" />`;
  return field("Base URL (optional — leave blank for default)", box, undefined, "pk-field pk-field-base-url");
}
