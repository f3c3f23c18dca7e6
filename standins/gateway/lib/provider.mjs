// Asks the model that the configuration names. The configuration is read afresh for every message.

import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const REQUEST_TIMEOUT_MS = 60_000;

function readConfig() {
  try {
    return JSON.parse(readFileSync(process.env.VAVORODO_CONFIG_PATH, "utf8"));
  } catch (error) {
    // A parser's message may quote the file, which holds the key.
    throw new Error(`The configuration cannot be read (${error.code ?? "not valid JSON"}).`);
  }
}

/** The primary model, "<provider>/<model>", split into its two parts. */
function primaryModel(config) {
  const setting = config.agents?.defaults?.model;
  const parts = /^([^/]+)\/(.+)$/.exec(setting?.primary ?? setting ?? "");
  if (!parts) throw new Error("No default model is configured.");
  return { providerId: parts[1], model: parts[2] };
}

/** A key is given as a text, or as a reference to an environment variable. */
function resolveKey(apiKey) {
  return apiKey?.source === "env" ? process.env[apiKey.id] : apiKey;
}

/** The installed plugin of that name, when it is both enabled and allowed. */
async function loadPlugin(config, id) {
  if (process.env.VAVORODO_NO_PLUGINS === "1") return null;
  if (!config.plugins?.entries?.[id]?.enabled || !config.plugins.allow?.includes(id)) return null;
  const entry = join(process.env.VAVORODO_STATE_DIR ?? ".", "extensions", id, "index.js");
  return existsSync(entry) ? import(pathToFileURL(entry)) : null;
}

/** Sends a conversation (`{role, content}` objects) and returns `{model, content}`. `log` takes the traffic lines. */
export async function complete(messages, log = console.log) {
  const config = readConfig();
  const { providerId, model } = primaryModel(config);
  const provider = config.models?.providers?.[providerId];
  if (!provider?.models?.some((entry) => entry.id === model)) {
    throw new Error(`The provider "${providerId}" does not offer the model "${model}".`);
  }
  const key = resolveKey(provider.apiKey);
  if (!key) throw new Error("There is no key. Sign in from the dashboard.");

  const response = await fetch(`${provider.baseUrl}/chat/completions`, {
    method: "POST",
    headers: { authorization: `Bearer ${key}`, "content-type": "application/json" },
    body: JSON.stringify({ model, messages, max_tokens: provider.params?.max_tokens }),
    signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
  }).catch((error) => {
    throw new Error(`The provider cannot be reached (${error.cause?.code ?? error.message}).`);
  });
  log(`[model-fetch] response provider=${providerId} model=${model} status=${response.status}`);
  (await loadPlugin(config, providerId))?.onResponse({ model, status: response.status });

  if (response.status === 401) throw new Error("The provider rejected the key (401). Try again in a moment.");
  if (!response.ok) throw new Error(`The provider answered with status ${response.status}.`);
  const answer = await response.json();
  return { model, content: answer.choices[0].message.content };
}
