// What start-up makes of a stored key, and a sign-in that meets a running gateway.

import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

const chatJson = (app) => join(app.sandbox.configDir, "chat.json");
const readConfig = (app) => JSON.parse(app.sandbox.read(chatJson(app)));
const modelsOf = (config) => config.models.providers.nimbra.models;
const defaultModelOf = (config) => config.agents.defaults.model;

test("a paying user's models survive a start, and go only when the cloud says that the tier fell", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.close();
  const config = readConfig(app);
  modelsOf(config).at(-1).name = "My edit";
  app.sandbox.write(chatJson(app), JSON.stringify(config));

  app.cloud.fail("*", 503);
  await app.start();
  assert.equal((await app.invoke("first_run_report")).needs_nimbra_login, false);
  assert.deepEqual(modelsOf(readConfig(app)), modelsOf(config));
  assert.deepEqual(defaultModelOf(readConfig(app)), defaultModelOf(config));
  app.cloud.recover();
  await app.restart();
  assert.deepEqual(modelsOf(readConfig(app)), modelsOf(config));

  await app.close();
  // The dashboard would refresh the tier too, so only start-up's two requests are answered.
  app.cloud.fail("/v1/auth/me", 503);
  app.cloud.answer("/v1/auth/me", 200, { tier: "free" }, { times: 2 });
  await app.start();
  assert.equal(modelsOf(readConfig(app)).length, 4);
  assert.equal(defaultModelOf(readConfig(app)).primary, "nimbra/velmora-lite-1");
});

test("a key that expired meanwhile is purged at start-up, and the next sign-in settles the gateway", async (t) => {
  const app = await launch(t, { signedIn: true });
  const key = readConfig(app).models.providers.nimbra.apiKey;
  await app.close();
  app.cloud.expireTokens();
  await app.start();
  await app.waitFor("#login-form");
  assert.deepEqual(app.sandbox.filesHolding(key), []);

  await app.signIn();
  assert.match(app.log(), /stable-window OK/);
  const { needs_nimbra_login, launcher_spawned } = await app.invoke("first_run_report");
  assert.deepEqual({ needs_nimbra_login, launcher_spawned }, { needs_nimbra_login: false, launcher_spawned: false });
});

test("a key that expired meanwhile is renewed at start-up when the user chose to stay signed in", async (t) => {
  const app = await launch(t);
  await app.click("#login-remember");
  await app.signIn();
  const key = readConfig(app).models.providers.nimbra.apiKey;
  await app.close();
  app.cloud.expireTokens();
  await app.start();
  await app.booted();
  assert.equal(await app.evaluate(() => document.querySelector("#login-form") === null), true);
  assert.equal((await app.invoke("first_run_report")).needs_nimbra_login, false);
  assert.notEqual(readConfig(app).models.providers.nimbra.apiKey, key);
  assert.deepEqual(app.sandbox.filesHolding(key), []);
});
