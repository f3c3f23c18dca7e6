// Every page against a cloud that misbehaves, and against markup in the texts that reach it from outside.

import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { writeModule } from "../../standins/modules/package.mjs";
import { DEMO, launch } from "./support/app.mjs";

/** Each page that needs the cloud: what it says while it waits, and when it has failed. */
const CLOUD_PAGES = [
  ["dashboard", "Waiting for Nimbra…", /Could not load your account: \S.*Could not load your tools: \S/s],
  ["marketplace", "Loading…", /Marketplace load failed: \S/],
  ["pricing", "Loading plans…", /Couldn't load plans right now/],
  ["settings", "Loading account…", /Could not load account: \S/],
  ["tasks", "Loading tasks…", /\/v1\/auth\/me/],
  ["agent-tasks", "Loading…", /\/v1\/auth\/me/],
  ["calendar", "Loading…", /Could not load the calendar: \S.*Scheduled agents are unavailable/s],
];

/** Empties the account's caches, so that the next page has to ask the cloud. */
const forgetAccount = (app) => app.invoke("tw_apply_tier_change", { newTierStr: DEMO.tier });

async function launchSettled(t, options) {
  const app = await launch(t, { signedIn: true, ...options });
  await app.waitForText("Your Tools");
  await app.waitFor(".tw-bar");
  return app;
}

test("a cloud that fails, drops connections or answers rubbish gives an error on each page", async (t) => {
  const app = await launchSettled(t);
  app.cloud.drop("*");
  await app.open("dashboard");
  await app.waitFor("#tw-account-error");
  assert.equal(await app.text(".tier-badge"), "Pro", "the tier last heard of");

  for (const fault of ["fail", "drop", "rubbish"]) {
    app.cloud.recover();
    app.cloud[fault]("*");
    for (const [page, , failure] of CLOUD_PAGES) {
      await app.open(page);
      await app.waitForText(failure, "#root");
    }
  }

  await app.evaluate(() => window.__tw_mountLogin());
  await app.choose("#login-email", DEMO.email);
  await app.choose("#login-password", DEMO.password);
  await app.click("#login-submit");
  await app.waitFor("#login-error");
  assert.deepEqual(app.consoleErrors(), []);
});

test("while the cloud stalls each page says that it waits, and the window goes on working", async (t) => {
  const app = await launchSettled(t);
  for (const [page, waiting] of CLOUD_PAGES) {
    await forgetAccount(app);
    const release = app.cloud.stall("*");
    await app.open(page);
    await app.waitForText(waiting, "#root");
    // A command that the cloud has no part in still answers.
    assert.ok(Array.isArray(await app.invoke("tw_ui_list_allowed_roots")));
    await app.press("Control+k");
    await app.waitUntil(() => document.activeElement.closest("[role=dialog]") !== null);
    await app.press("Escape");
    release();
    await app.until(async () => !(await app.text("#root")).includes(waiting), `${page} to stop waiting`);
  }
  assert.deepEqual(app.consoleErrors(), []);
});

test("module lists, which the application passes on unread, may hold anything", async (t) => {
  const odd = { module_id: "odd", name: { nodeType: 1 }, description: 7, icon: [{}], tools: [null, { name: {} }] };
  const app = await launchSettled(t);
  for (const path of ["/v1/modules/installed", "/v1/marketplace/modules"]) {
    app.cloud.answer(path, 200, { modules: [null, 3, odd] });
  }
  // Each page names its cards as its own documents do.
  for (const [page, card] of [
    ["dashboard", "[data-module-id=odd]"],
    ["marketplace", "[data-id=odd]"],
  ]) {
    await app.open(page);
    assert.equal(await app.text(`${card} .tw-tool-name`), "odd");
  }
  await app.open("terminal");
  await app.click("#terminal-modules-btn");
  await app.waitForText("1 tool: ?", ".tw-modules-menu");
  assert.deepEqual(app.consoleErrors(), []);
});

// It leaves an attribute of either quoting, and has no slash, so that it can be a file's name.
const MARKUP = `"'><img class=injected src=x onerror=alert(1)>`;

const FREE_TEXT = /^(name|title|email|description|summary|error|prompt|location|instructions|icon|.*_name|.*color)$/;

const MARKED_ANSWERS = [
  "/v1/auth/me",
  "/v1/billing/plans",
  "/v1/categories",
  "/v1/marketplace/modules",
  "/v1/modules/installed",
  "/v1/tasks",
  "/v1/agent-tasks",
  "/v1/agent-runs",
  "/calendars/calendars",
  "/calendars/categories",
  "/calendars/events?window_start=2000-01-01T00:00:00&window_end=2200-01-01T00:00:00",
];

/** Each page, what to click there, and the places that then show the markup. */
const MARKED_PAGES = [
  ["dashboard", ".tw-tool-card-head", [".tw-user", ".tw-tool-name", ".tw-tool-desc"]],
  ["marketplace", ".tw-tool-card-head", [".tw-mkt-cat", ".tw-tool-name", ".tw-tool-row"]],
  ["pricing", null, [".plan-name", ".plan-cta"]],
  ["settings", null, [".settings-section", ".settings-module h3"]],
  ["tasks", null, [".tw-tasks-row-name", ".tw-tasks-row-desc"]],
  ["agent-tasks", ".tw-agent-tab:last-child", [".tw-agent-run-summary", ".tw-agent-run-error", ".tw-agent-pending"]],
  ["calendar", null, [".tw-cal-event-title", ".tw-cal-event-loc", ".tw-cal-event-cat"]],
  ["files", ".entry[data-kind=file] .entry-open", [".entry-name", ".preview-path", ".ln-text"]],
  ["terminal", "#terminal-modules-btn", [".tw-modules-menu-item[data-module-id=marked]"]],
];

/** Has the cloud give its usual answers with the markup in place of every free text. */
async function markAnswers(cloud) {
  const headers = { authorization: `Bearer ${cloud.issueToken()}` };
  const mark = (key, value) => (typeof value === "string" && FREE_TEXT.test(key) ? MARKUP : value);
  for (const address of MARKED_ANSWERS) {
    const usual = await (await fetch(cloud.url + address, { headers })).text();
    cloud.answer(`GET ${address.split("?")[0]}`, 200, JSON.parse(usual, mark));
  }
}

function writeMarkedModule(sandbox) {
  const folder = writeModule(join(sandbox.home, "marked"), "marked", "1.0.0");
  const file = join(folder, "installer.json");
  const texts = { name: MARKUP, subtitle: MARKUP, description: MARKUP, author: MARKUP };
  sandbox.write(file, JSON.stringify({ ...JSON.parse(sandbox.read(file)), ...texts }));
  return folder;
}

test("markup from the cloud, a module or a file is shown as text", async (t) => {
  const app = await launchSettled(t, { prepare: ({ cloud }) => markAnswers(cloud) });
  const shownAsText = async (places) => {
    for (const place of places) await app.waitForText(MARKUP, place);
    assert.equal(await app.evaluate(() => document.querySelector(".injected, [style*=injected]")?.outerHTML), null);
  };
  app.sandbox.write(`Documents/${MARKUP}.txt`, MARKUP);
  await app.invoke("tw_module_install_local", { sourcePath: writeMarkedModule(app.sandbox) });

  for (const [page, control, places] of MARKED_PAGES) {
    await app.open(page);
    if (control) await app.click(control);
    await shownAsText(places);
  }

  app.cloud.answer("*", 500, MARKUP);
  await app.open("marketplace");
  await shownAsText(["#tw-mkt-results", ".tw-toast"]);
  await app.open("calendar");
  await shownAsText([".tw-cal-agenda"]);
  assert.deepEqual(app.consoleErrors(), []);
});
