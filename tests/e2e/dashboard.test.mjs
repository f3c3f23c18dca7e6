import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO, launch } from "./support/app.mjs";

test("the dashboard shows the account, its tier and its quota", async (t) => {
  const prepare = ({ cloud }) => {
    cloud.setTier(DEMO.email, "pro_plus");
    cloud.setQuota(DEMO.email, { used: 1500, limit: 1000 });
  };
  const app = await launch(t, { signedIn: true, prepare });
  assert.match(await app.text(".tw-greeting"), /^Good \w+, demo@nimbra\.example\.$/);
  assert.deepEqual(await app.texts(".tw-tier-badge > span"), ["Pro Plus", "1,500/1,000"]);
  assert.equal(await app.evaluate(() => document.querySelector(".tw-bar-fill").style.width), "100%");
});

test("a cloud that is down leaves the dashboard usable", async (t) => {
  const prepare = ({ cloud }) => {
    for (const target of ["GET /v1/auth/me", "GET /v1/usage/quota"]) cloud.fail(target, 503);
  };
  const app = await launch(t, { signedIn: true, prepare });
  assert.match(await app.text(".tw-greeting"), /, friend\.$/);
  assert.equal(await app.text(".tw-bar-empty"), "No quota loaded");
  assert.deepEqual(await app.texts(".tier-badge"), [], "a tier that nobody named");
  assert.equal((await app.texts(".tw-launch-tile")).length, 4);
});

test("a rejected key leads back to the login page", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.waitFor(".tw-greeting");
  app.cloud.expireTokens();
  await assert.rejects(app.invoke("tw_refresh_tier"), /401/);
  await app.open("dashboard");
  await app.waitFor(".login-card");
});
