import assert from "node:assert/strict";
import { test } from "node:test";
import { launch, WEB_UI } from "./support/app.mjs";

test("without a sign-in every way leads to the login page, and a sign-in to the dashboard and waiting results", async (t) => {
  const app = await launch(t);
  await app.goto(`${WEB_UI}?from=chat#twAutoOpen=attach`);
  await app.waitFor(".login-card");

  assert.equal(await app.evaluate(() => window.__tw_navigate("pricing")), false);
  await app.press("Control+k");
  assert.deepEqual(await app.texts(".pricing-page, .cmd-k-overlay"), []);

  await app.signIn();
  await app.waitFor(".tw-greeting");
  await app.waitForText("1 agent result is ready to download", ".tw-toast-info");
  await app.clickText("View results", ".tw-toast-info");
  await app.waitForText("Morning briefing", ".tw-agent-name");
  await app.waitGone(".tw-toast");
});

test("a failed event subscription ends in the fatal screen", async (t) => {
  const app = await launch(t);
  // The first script holds the boot and nothing else: imported again, it installs the navigation and boots afresh.
  await app.evaluate(async () => {
    window.__TIDEWELL__.event.listen = () => Promise.reject({ message: "<b>no events</b>" });
    await import(`${document.querySelector("script[type=module]").src}?second-boot`);
  });
  assert.equal(await app.text(".fatal pre"), "Could not check TW status: <b>no events</b>\n\nTry restarting TW.");
});

test("elements that a module names follow its install and uninstall", async (t) => {
  const app = await launch(t);
  const emit = (event, payload) => app.evaluate((...args) => window.__TIDEWELL__.event.emit(...args), event, payload);
  const marked = (value) => `#login-submit[data-module-voice-installed=${value}]`;

  await emit("tw:module-installed", {
    id: "voice",
    name: "Voice",
    version: "1.0.0",
    hooks: ["::bad(", "#login-submit"],
  });
  await app.waitFor(marked(true));
  await app.evaluate(() => window.__tw_mountLogin());
  await app.waitFor(marked(true));

  await emit("tw:module-uninstalled", { id: "voice" });
  await app.waitFor(marked(false));
  assert.equal(
    await app.evaluate(() => getComputedStyle(document.querySelector("#login-submit")).pointerEvents),
    "none",
  );
});
