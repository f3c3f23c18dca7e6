import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { DEMO, launch } from "./support/app.mjs";

const WORKSPACE = ".vavorodo/workspace";
const TOAST = ".tw-toast-error";

test("a memory file is edited, and a missing one cannot be", async (t) => {
  const prepare = (sandbox) => sandbox.write(`${WORKSPACE}/memory/2026-01-05.md`, "<old>");
  const app = await launch(t, { signedIn: true, prepare });
  await app.open("settings");
  await app.clickText("2026-01-05.md", "#memory-slot");
  await app.waitForText("<old>", "#editor-view");
  await app.click("[data-tab=edit]");
  await app.type("#editor-text", "new text");
  await app.click("#editor-close");
  assert.equal(await app.dismissDialog(), "Discard unsaved changes?");
  await app.click("#editor-save");
  await app.waitForText(/^Saved /, "#editor-status");
  assert.equal(app.sandbox.read(`${WORKSPACE}/memory/2026-01-05.md`), "new text");
  await app.click("#editor-close");
  await app.waitForText(/8 B · \w{3} \d+, \d{4}, \d\d:\d\d\s[AP]M UTC/, ".memory-file");

  await app.clickText("SOUL.md", "#memory-slot");
  await app.waitForText("Error: file not found", "#editor-view");
  await app.click("[data-tab=edit]");
  assert.equal(await app.text("#editor-save:disabled"), "Can't save (read failed)");
  await app.click("#editor-close");

  await app.click("#open-folder-btn");
  await app.until(() => app.sandbox.opened().includes(join(app.sandbox.home, WORKSPACE)));
});

test("small failures leave the page standing, and the user signs out", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("settings");
  await app.waitForText(DEMO.email, "#account-slot");
  await app.waitFor(`.tier-badge[data-tier=${DEMO.tier}]`);
  await app.waitForText(/^\d+\.\d+\.\d+/, "#about-version");
  // The stand-in's address, which sign-in uses, and not the built-in one.
  const endpoint = await app.invoke("nimbra_login_endpoint");
  assert.doesNotMatch(endpoint, /nimbra\.example/);
  await app.waitUntil((shown) => document.querySelector("#about-provider")?.textContent === shown, endpoint);
  await app.waitForText(endpoint, "#account-slot");
  await app.waitForText("Voice diagnostics are Windows-only.", "#voice-slot");

  app.cloud.fail("GET /v1/auth/me", 503);
  await app.click("#refresh-tier");
  await app.waitForText("Refresh failed: ", TOAST);
  await app.open("settings");
  await app.waitForText(/^Could not load account: .*status code 503\n/, "#account-slot");
  app.cloud.recover();
  await app.click("#account-retry");
  await app.waitForText(DEMO.email, "#account-slot");
  app.cloud.fail("GET /v1/auth/me", 503);
  await app.click("#open-folder-btn");
  await app.waitForText("Could not open data folder: workspace does not exist yet", TOAST);

  await app.click("#signout-btn");
  await app.acceptDialog();
  await app.waitFor("input[type=password]");
  assert.equal((await app.invoke("first_run_report")).needs_nimbra_login, true);
});
