// Modules in the real window: the cloud's marketplace and its tools, and modules that run on this machine.

import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { writeModule } from "../../standins/modules/package.mjs";
import { FREE, launch, until } from "./support/app.mjs";

const LISTING = "/v1/marketplace/modules";
const RUN = "/v1/modules/:id/run";
const RESULT = ".tw-modal-result";

// The marketplace names its cards by `data-id`, the other pages by `data-module-id`.
const card = (id) => `article:is([data-module-id="${id}"], [data-id="${id}"])`;
const HELPED = new Set(
  ["help-local.json", "help-cloud.json"].flatMap((file) =>
    Object.keys(JSON.parse(readFileSync(new URL(`../../ui/src/components/modules/${file}`, import.meta.url)))),
  ),
);
const unfold = (app, id) => app.click(`${card(id)} .tw-tool-card-head`);
const run = (app) => app.click(".tw-modal button[type=submit]");
/** A click aimed at a modal that is still sliding in can miss. */
const modalAtRest = (app) =>
  app.waitUntil(() => document.querySelector(".tw-modal-panel")?.getAnimations().length === 0);

test("a new user browses the marketplace, installs a module and runs its tool from the form", async (t) => {
  const app = await launch(t, { signedIn: FREE });
  await app.waitForText("Get started in 30 seconds");
  assert.deepEqual(await app.texts(".tw-starter-card .tw-tool-name"), [
    "Tabula Lens",
    "Buzz Forge",
    "Crest Bundle",
    "Page Crawler",
  ]);
  await app.clickText("Browse all");
  await app.click("[data-cat=writing]");
  await app.waitGone(card("tabula-lens"));
  await unfold(app, "buzz-forge");
  await app.waitForText("★★★★☆ 4.4", card("buzz-forge"));
  await app.click(".tw-mkt-btn-install");
  await app.waitForText("Installed ✓", card("buzz-forge"));

  await app.clickText("← Back");
  await app.click(`${card("buzz-forge")} .tw-tool-use`);
  await modalAtRest(app);
  await app.click("[name=hashtags]");
  assert.equal(await app.evaluate(() => document.querySelector(".tw-modal-form").checkValidity()), false);
  await app.type("[name=topic]", "<b>tides</b>");
  await app.choose("[name=tone]", "formal");
  await app.choose("[name=count]", "");
  await run(app);
  await app.waitForText("2. A formal post about <b>tides</b>.", RESULT);
  const inputs = { topic: "<b>tides</b>", notes: "", tone: "formal", count: 2, daring: 0.5, hashtags: false };
  assert.deepEqual(
    app.cloud.requestsTo(RUN).map(({ body }) => body),
    [{ tool: "draft_post", inputs, surface: "tidewell" }],
  );

  await app.click(".tw-modal-help-btn");
  await app.waitForText("Who's it for:", ".mhelp-panel");
  await app.press("Escape", "Escape");
  await app.waitGone(".mhelp-panel");
  app.cloud.fail(RUN, 401);
  await run(app);
  await app.waitForText("Your session expired.", RESULT);
  await app.clickText("Sign in", RESULT);
  await app.waitFor("input[type=password]");
  await app.waitGone(".tw-modal");
  assert.deepEqual(app.consoleErrors(), []);
});

test("a module is removed on either page, and a starter installs from the dashboard", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("marketplace");
  await unfold(app, "crest-bundle");
  await app.click(`${card("crest-bundle")} .tw-mkt-btn-installed`);
  await app.waitFor(`${card("crest-bundle")} .tw-mkt-btn-install`);

  await app.open("dashboard");
  await app.clickText("Remove from your tools");
  await unfold(app, "firecrawl");
  const lift = app.cloud.fail("/v1/modules/install", 500);
  await app.click(`${card("firecrawl")} .tw-tool-install`);
  await app.waitForText("Install failed: /v1/modules/install: HTTP 500");
  lift();
  await app.click(`${card("firecrawl")} .tw-tool-install`);
  await app.waitForText("1 installed", ".tw-tools-header");
});

/** The words of the marketplace's card heads that are drawn on more than one line. */
function brokenWords() {
  const broken = [];
  for (const head of document.querySelectorAll(".tw-mkt-card .tw-tool-card-head")) {
    const texts = document.createTreeWalker(head, NodeFilter.SHOW_TEXT);
    for (let text = texts.nextNode(); text; text = texts.nextNode()) {
      for (const { 0: word, index } of text.data.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(text, index);
        range.setEnd(text, index + word.length);
        const lines = new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => box.top));
        if (lines.size > 1) broken.push(word);
      }
    }
  }
  return broken;
}

test("the marketplace's cards wrap names and labels between words only, and fill the columns of any width", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("marketplace");
  await app.waitForText("3 tools", card("crest-bundle"));
  for (const [width, height] of [
    [800, 560],
    [1600, 1000],
  ]) {
    await app.resize(width, height);
    await app.waitUntil(() => {
      const grid = document.querySelector(".tw-mkt-grid");
      const columns = getComputedStyle(grid).gridTemplateColumns.split(" ").length;
      return grid.querySelector(".virtual-grid-row").childElementCount === columns;
    });
    assert.deepEqual(await app.evaluate(brokenWords), [], `at ${width} × ${height}`);
  }
});

test("the marketplace shows the shipped catalog when the cloud refuses or lacks it", async (t) => {
  const app = await launch(t, { signedIn: true });
  for (const [status, notice] of [
    [401, "sign in to see your account's modules"],
    [404, "marketplace is offline"],
  ]) {
    app.cloud.recover();
    for (const path of [LISTING, "/v1/categories", "/v1/modules/installed"]) app.cloud.fail(path, status);
    await app.open("marketplace");
    await app.waitForText(notice, "#tw-mkt-notice");
    await app.waitFor(card("lingo-bridge"));
  }
  await app.click(".tw-mkt-notice-dismiss");
  await app.waitGone("#tw-mkt-notice");
  await app.click("[data-cat=Web]");
  await app.waitUntil(() => document.querySelectorAll(".tw-mkt-card").length === 1);

  app.cloud.recover();
  app.cloud.fail(LISTING, 500);
  await app.click("[data-sort=recent]");
  await app.waitForText("Marketplace load failed", "#tw-mkt-results");
});

test("every card on the modules page has a Help button, coming-soon ones too, which opens what help there is", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("modules");
  const cards = await app.evaluate(() =>
    [...document.querySelectorAll(".modules-card")].map((card) => ({
      id: card.dataset.moduleId,
      status: card.dataset.status,
      help: card.querySelector(".modules-help-btn:enabled")?.textContent,
    })),
  );
  assert.ok(cards.every(({ help }) => help === "❔ Help"));
  assert.ok(cards.some(({ status }) => status === "coming_soon"));
  for (const { id } of cards) {
    await app.click(`${card(id)} .modules-help-btn`);
    if (HELPED.has(id)) {
      await app.waitFor(".mhelp-panel");
      await app.press("Escape");
      await app.waitGone(".mhelp-panel");
    } else {
      assert.equal(await app.evaluate(() => document.querySelector(".mhelp-panel")), null);
    }
  }
  assert.ok(cards.some(({ id }) => HELPED.has(id)) && cards.some(({ id }) => !HELPED.has(id)));
  assert.deepEqual(app.consoleErrors(), []);
});

test("the voice module is installed from its page, and dictates into the chat", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("modules");
  app.cloud.fail("/downloads/modules/:file", 503, { times: 1 });
  await app.click(`${card("voice")} .modules-cta-install`);
  await app.waitForText(/install failed: .*HTTP 503/);
  await app.click(`${card("voice")} .modules-cta-install`);
  await app.waitForText("whisper model missing", `${card("voice")} .modules-pill-warn`);
  await app.clickText("Download model", card("voice"));
  await app.waitForText("whisper ready", card("voice"));

  await app.clickText("Open", card("voice"));
  await app.click("[data-action=launch-chat]");
  await app.click("#vavorodo-chat-voice-btn[data-module-voice-installed=true]");
  await app.waitForText("This is the voice stand-in speaking.", "#chat-input");
});

test("a module whose installer.json is damaged is shown as such, and is installed again or removed", async (t) => {
  const modules = (sandbox) => join(sandbox.dataDir, "modules");
  const app = await launch(t, {
    signedIn: true,
    prepare: (sandbox) => {
      sandbox.write(join(modules(sandbox), "voice", "installer.json"), "{");
      sandbox.write(join(modules(sandbox), "odd", "bin", "tool"), "");
    },
  });
  const damaged = (id) => `.modules-damaged [data-module-id="${id}"]`;
  await app.open("modules");
  await app.waitForText("Voice for Tidewell", damaged("voice"));
  await app.waitForText("module manifest invalid", damaged("odd"));
  assert.match(await app.text(`${damaged("voice")} .modules-card-dir`), /modules\/voice$/);
  assert.deepEqual(await app.texts(`${damaged("odd")} button`), ["Remove"]);

  await app.clickText("Install again", damaged("voice"));
  await app.waitGone(damaged("voice"));
  await app.waitForText("whisper model missing", `${card("voice")} .modules-pill-warn`);
  assert.equal(JSON.parse(app.sandbox.read(join(modules(app.sandbox), "voice", "installer.json"))).id, "voice");

  await app.clickText("Remove", damaged("odd"));
  assert.match(await app.acceptDialog(), /^Remove the damaged module "odd"\?/);
  await app.waitGone(".modules-damaged");
  assert.ok(!readdirSync(modules(app.sandbox)).includes("odd"));
  assert.deepEqual(app.consoleErrors(), []);
});

test("a local module is installed, upgraded and removed, and survives being killed during an upgrade", async (t) => {
  const app = await launch(t, { signedIn: true });
  const echo = () => app.invoke("tw_module_call", { command: "tw_tides_echo", params: { at: "é" } });
  const upgrade = (version) => ({ id: "tides", url: `${app.cloud.url}/downloads/modules/tides-${version}.tar.gz` });
  const sourcePath = writeModule(join(app.sandbox.home, "tides"), "tides", "1.0.0");
  assert.deepEqual((await app.invoke("tw_module_install_local", { sourcePath })).verified_files, ["bin/echo.mjs"]);
  assert.deepEqual(await echo(), { version: "1.0.0", params: { at: "é" } });
  await app.invoke("tw_module_install_url", upgrade("2.0.0"));
  await app.invoke("tw_module_install_url", upgrade("3.0.0"));

  app.cloud.stall("/downloads/modules/:file");
  await app.evaluate((args) => void window.__TIDEWELL__.core.invoke("tw_module_install_url", args), upgrade("4.0.0"));
  await until(() => app.cloud.requestsTo("/downloads/modules/tides-4.0.0.tar.gz").length > 0);
  assert.equal((await app.invoke("tw_module_list")).length, 1);
  app.process.child.kill("SIGKILL");
  await app.process.exited();
  await app.start();
  assert.equal((await echo()).version, "3.0.0");

  await app.open("settings");
  await app.waitForText("tw_tides_echo", ".module-card");
  await app.click(".module-card [data-action=uninstall]");
  await app.acceptDialog();
  await app.waitForText("No modules registered yet.");
  await app.restart();
  await assert.rejects(echo(), { message: "module 'tw_tides_echo' is not installed" });
  assert.ok(!readdirSync(join(app.sandbox.dataDir, "modules")).includes("tides"));
});

test("the terminal's menu opens a module's tools above the terminal", async (t) => {
  const app = await launch(t, { signedIn: true });
  const sourcePath = writeModule(join(app.sandbox.home, "voice"), "voice", "1.0.0");
  await app.invoke("tw_module_install_local", { sourcePath });
  await app.open("terminal");
  await app.click("#terminal-modules-btn");
  await app.waitForText("(offline copy)", ".tw-modules-menu");
  await app.evaluate(() => document.querySelector(".tw-modules-menu").dispatchEvent(new Event("scroll")));
  await app.click(".tw-modules-menu-item[data-module-id=crest-bundle]");
  await modalAtRest(app);

  await app.type("[name=text]", "one two");
  await run(app);
  await app.waitForText('"words": 2', RESULT);
  assert.equal(app.cloud.requestsTo(RUN)[0].body.surface, "terminal");
  await app.click("[data-tool-name=change_case]");
  await app.waitGone(RESULT);
  assert.deepEqual(await app.texts("[name=text]"), [""]);
  await app.type("[name=text]", "ebb");
  await app.choose("[name=to]", "upper");
  await run(app);
  await app.clickText("Send to Chat");
  await app.waitGone(".tw-modal");
  await app.waitForClipboard("EBB");

  await app.click("#terminal-modules-btn");
  await app.click(".tw-modules-menu-item[data-module-id=voice]");
  await app.waitForText("no runnable tools", ".tw-modal-info");
  assert.deepEqual(app.consoleErrors(), []);
});
