// Secrets and provider keys, against a real keyring.

import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

const KEYRING = "/org/freedesktop/secrets/collection/login";
const OLLAMA = ".pk-card[data-provider=ollama-cloud]";

const vaultFile = (app) => join(app.sandbox.dataDir, "secrets.json");

async function tellKeyring(app, ...call) {
  const sent = await app.sandbox.run("dbus-send", ["--print-reply", "--dest=org.freedesktop.secrets", ...call]);
  assert.equal(sent.status, 0, sent.stderr);
  return sent.stdout;
}

async function keyringItems(app) {
  const call = ["org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.Secret.Collection", "string:Items"];
  return (await tellKeyring(app, KEYRING, ...call)).match(/\/org\/freedesktop\/secrets\/[\w/]+/g) ?? [];
}

async function openSecrets(app) {
  await app.open("terminal", { autoOpenOverlay: "secrets" });
  await app.waitFor("#sec-label");
}

async function addSecret(app, label, value, lifetime = "vault") {
  await app.type("#sec-label", label);
  await app.type("#sec-value", value);
  await app.click(`input[name=lifetime][value=${lifetime}]`);
  await app.click("#sec-set");
}

function assertNowhere(app, value) {
  assert.deepEqual(app.sandbox.filesHolding(value), []);
  assert.ok(!(app.stderr + JSON.stringify(app.cloud.requests)).includes(value));
}

/** The environment of a gateway that is running, or else of a new one. */
async function gatewayEnvironment(app) {
  await app.invoke("start_gateway_after_login");
  return readFileSync(`/proc/${app.gatewayId()}/environ`, "utf8").split("\0");
}

test("secrets of each lifetime are stored, listed, expanded and removed, and no value is left lying about", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openSecrets(app);
  await app.waitForText("No secrets stored yet");
  // Nothing stands between the chat and a secret, and the page promises nothing of the kind.
  const footer = await app.text(".secrets-footer");
  assert.match(footer, /\$STRIPE_KEY typed in chat is sent to Nimbra as it is/);
  assert.doesNotMatch(footer, /replaces|only sees the placeholder|expands the placeholder/);
  for (const lifetime of ["once", "per_session", "vault"]) {
    await addSecret(app, `my ${lifetime}`, `hunter2-${lifetime}`, lifetime);
    await app.waitFor(`.secret-row[data-name=MY_${lifetime.toUpperCase()}]`);
  }
  await app.waitForText("✅ Stored as MY_VAULT Vault (13 chars total)", "#sec-set-status");
  assert.equal(statSync(vaultFile(app)).mode & 0o777, 0o600);

  const input = "<<secret:MY_ONCE>> <<secret:MY_PER_SESSION>> <<secret:MY_VAULT>>";
  assert.equal(await app.invoke("tw_secret_expand", { input }), "hunter2-once hunter2-per_session hunter2-vault");
  await app.click("#sec-clear-session");
  await app.acceptDialog();
  await app.waitForText("Cleared 1 Per Session entries.");
  assert.deepEqual(await app.waitFor(".secret-name"), ["MY_VAULT"]);
  assertNowhere(app, "hunter2");

  await app.restart();
  await app.evaluate(() => window.__tw_openSecretsDebug());
  await app.type("#expand-input", "<<secret:MY_VAULT>>");
  await app.click("#expand-run");
  await app.waitForText('Expanded: hunter2-vault\n\nUsed: ["MY_VAULT"]', "#expand-result");
  await app.click("#dump-run");
  assert.doesNotMatch(await app.waitForText("MY_VAULT", "#dump-result"), /hunter2/);

  await openSecrets(app);
  await app.click(".secret-delete[data-name=MY_VAULT]");
  assert.equal(await app.acceptDialog(), 'Delete vault secret "MY_VAULT"? This cannot be undone.');
  await app.waitForText("No secrets stored yet");
  assert.deepEqual(app.consoleErrors(), []);
});

test("a provider key and its address reach the gateway, survive a restart, and leave it when removed", async (t) => {
  const app = await launch(t, { signedIn: true });
  const providerVariables = async () => (await gatewayEnvironment(app)).filter((line) => line.startsWith("OLLAMA"));
  assert.deepEqual(await providerVariables(), []);

  await app.open("provider-keys");
  const listed = await app.invoke("tw_list_provider_keys");
  assert.deepEqual(
    await app.waitFor(".pk-env"),
    listed.map((entry) => entry.env_var),
  );
  await app.type(`${OLLAMA} .pk-key-input`, " hunter2-key ");
  await app.type(`${OLLAMA} .pk-base-url`, "http://localhost.example.net\n");
  await app.waitForText("❌ base_url must start with https://", OLLAMA);
  await app.type(`${OLLAMA} .pk-base-url`, "http://localhost:11434/v1\n");
  await app.waitForText("✓ Set", OLLAMA);
  await app.waitGone(`${OLLAMA} .pk-status:not(:empty)`);
  assert.deepEqual(await app.texts(`${OLLAMA} input`), ["", "http://localhost:11434/v1"]);

  const saved = ["OLLAMA_API_KEY=hunter2-key", "OLLAMA_API_KEY_BASE_URL=http://localhost:11434/v1"];
  assert.deepEqual(await providerVariables(), saved);
  await app.restart();
  assert.deepEqual(await providerVariables(), saved);
  assertNowhere(app, "hunter2");

  await app.open("provider-keys");
  await app.click(`${OLLAMA} .pk-clear`);
  await app.acceptDialog();
  await app.waitForText("Not set", OLLAMA);
  assert.deepEqual(await providerVariables(), []);
  assert.deepEqual(
    app.cloud.requestsTo("/v1/telemetry/byok-event").map(({ status }) => status),
    [204, 204],
  );
  assert.deepEqual(app.consoleErrors(), []);
});

test("a vault whose key is gone or locked away says so, and is left as it is", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.invoke("tw_secret_set", { name: "KEPT", value: "value" });
  const sealed = app.sandbox.read(vaultFile(app));

  const [key] = await keyringItems(app);
  await tellKeyring(app, key, "org.freedesktop.Secret.Item.Delete");
  await openSecrets(app);
  await app.waitForText("Failed to load: vault decrypt: the keychain no longer holds the key", "#secrets-list");
  await addSecret(app, "other", "value");
  await app.waitForText("❌ vault decrypt: ", "#sec-set-status");
  assert.deepEqual(await keyringItems(app), []);

  await tellKeyring(app, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock", `array:objpath:${KEYRING}`);
  await app.click("#sec-refresh");
  await app.waitForText("keychain unavailable: ", "#secrets-list");
  assert.equal(app.sandbox.read(vaultFile(app)), sealed);
});

test("without a keyring, sign-in and secrets in memory work, and nothing falls back to a clear file", async (t) => {
  const app = await launch(t, { keyring: false });
  await app.click("#login-remember");
  await app.signIn();
  assert.match(app.stderr, /failed to stash creds .*: keychain unavailable: /);

  await openSecrets(app);
  await addSecret(app, "kept", "hunter2");
  await app.waitForText("❌ vault encrypt: keychain unavailable: ", "#sec-set-status");
  await addSecret(app, "kept", "hunter2", "per_session");
  await app.waitFor(".secret-row[data-name=KEPT]");
  assertNowhere(app, "hunter2");
  await app.invoke("nimbra_logout");
});
