// Pages with lists that grow without bound: each draws the rows in view, and still reaches every row.

import assert from "node:assert/strict";
import { test } from "node:test";
import { CHROMIUM, launch } from "./support/app.mjs";
import { writeFolder, writeSecrets, writeTasks } from "./support/long-lists.mjs";
import { pageProcesses, residentBytes } from "./support/process.mjs";
import { until } from "./support/wait.mjs";

const COUNT = 10_000;
const RESIZE_NOTICE = "ResizeObserver loop completed with undelivered notifications.";

/** Runs in the page: scrolls what holds `list` to its end, and tells whether the row at `position` is drawn. */
function scrolledToEnd(list, position) {
  const box = document.querySelector(list);
  let scroller = box?.parentElement;
  while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
  (scroller ?? document.scrollingElement).scrollTop = 1e9;
  return Boolean(box?.querySelector(`[aria-posinset="${position}"]`));
}

/** Runs in the page: what the screen reader and the user are told of the drawn rows, and where the focus is. */
function drawnRows(list) {
  const rows = [...document.querySelectorAll(`${list} > [role=listitem]`)];
  const focused = document.activeElement?.closest("[role=listitem]");
  const { top, bottom } = focused?.getBoundingClientRect() ?? {};
  return {
    drawn: rows.length,
    sizes: [...new Set(rows.map((row) => row.getAttribute("aria-setsize")))],
    focused: focused && Number(focused.getAttribute("aria-posinset")),
    inView: focused !== undefined && top >= 0 && bottom <= innerHeight,
  };
}

/** Checks that `list` draws a screenful of its `count` rows, ends with `last`, and that Tab walks them one by one. */
async function checkList(app, { list, count = COUNT, first, last, tabsPerRow = 1 }) {
  await app.waitFor(`${list} > [aria-posinset="1"]`);
  const start = await app.evaluate(drawnRows, list);
  assert.deepEqual(start.sizes, [String(count)]);
  assert.ok(start.drawn < 100, `${start.drawn} rows drawn`);

  await app.evaluate((selector) => document.querySelector(selector).focus(), first);
  for (let step = 0; step < 30 * tabsPerRow; step++) await app.press("Tab");
  const walked = await app.evaluate(drawnRows, list);
  assert.equal(walked.focused, 31);
  assert.ok(walked.inView);

  await app.waitUntil(scrolledToEnd, list, count);
  await app.waitForText(last, `${list} > [aria-posinset="${count}"]`);
  // The row that holds the focus stays drawn, far above what is in view.
  assert.equal(await app.evaluate((selector) => document.activeElement?.closest(selector) !== null, list), true);
  await app.press("Shift+Tab");
  assert.equal((await app.evaluate(drawnRows, list)).focused, 30);
  assert.ok((await app.evaluate(drawnRows, list)).drawn < 100);
  // A row that grows in the frame that measures it leaves its size to be told a frame later, which the browser notes
  // as an error although nothing is lost: the rows above were found where they belong.
  const errors = app.consoleErrors().filter((line) => !line.endsWith(RESIZE_NOTICE));
  assert.deepEqual(errors, []);
}

test("the Tasks page draws 10,000 tasks as they come into view", async (t) => {
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => writeTasks(sandbox, COUNT) });
  await app.open("tasks");
  // The first sync sends each of the 10,000 tasks on its own, which on a busy machine takes longer than a wait's usual
  // patience; what is tested here is the drawing that follows.
  const synced = async () => (await app.text("body")).includes("Last sync:");
  await until(synced, "the first sync of 10,000 tasks", 120_000);
  await app.waitGone(".tw-tasks-auto-sync");
  // The demo account's own tasks join them.
  const { tasks, by_date } = await app.invoke("tw_tasks_page");
  const lastDay = Object.keys(by_date).sort().at(-1);
  await checkList(app, {
    list: ".tw-tasks-list",
    count: tasks.length,
    first: '.tw-tasks-list > [aria-posinset="1"] .tw-tasks-checkbox',
    last: by_date[lastDay].at(-1).name,
    tabsPerRow: 3,
  });

  // A task being edited keeps what was typed while it is out of view.
  await app.evaluate(() => scrollTo(0, 0));
  await app.click('.tw-tasks-list > [aria-posinset="2"] button[aria-label=Edit]');
  await app.type(".tw-tasks-edit-form .tw-tasks-input-name", "Half typed");
  await app.evaluate(() => document.activeElement.blur());
  await app.waitUntil(scrolledToEnd, ".tw-tasks-list", tasks.length);
  assert.equal(await app.evaluate(() => document.querySelector(".tw-tasks-edit-form")), null);
  await app.evaluate(() => scrollTo(0, 0));
  assert.deepEqual(await app.waitFor(".tw-tasks-edit-form .tw-tasks-input-name"), ["Half typed"]);
});

test("the Files page draws a folder of 10,000 files as they come into view", async (t) => {
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => writeFolder(sandbox, "Documents", COUNT) });
  await app.open("files");
  await checkList(app, {
    list: "#files-list .virtual-list",
    first: '#files-list [aria-posinset="1"] .entry-open',
    last: "file-9999.txt",
    tabsPerRow: 2,
  });
});

test("the Secrets page draws 10,000 secrets as they come into view", async (t) => {
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => writeSecrets(sandbox, COUNT) });
  await app.open("terminal", { autoOpenOverlay: "secrets" });
  await checkList(app, {
    list: "#secrets-list .virtual-list",
    first: '#secrets-list [aria-posinset="1"] .secret-delete',
    last: "SECRET_9999",
  });

  // A row of the last part is deleted, and the list that follows has the row before it at its end.
  await app.waitUntil(scrolledToEnd, "#secrets-list .virtual-list", COUNT);
  await app.click(".secret-delete[data-name=SECRET_9999]");
  await app.acceptDialog();
  await app.waitFor(`#secrets-list [aria-setsize="${COUNT - 1}"]`);
  await app.waitUntil(scrolledToEnd, "#secrets-list .virtual-list", COUNT - 1);
  await app.waitForText("SECRET_9998", `#secrets-list [aria-posinset="${COUNT - 1}"]`);
});

/** Runs in the page: from now on, `__liveWindowListeners()` counts the listeners on the window that are not removed. */
function countWindowListeners() {
  const live = new Map();
  const keyOf = (type, options) => `${type} ${typeof options === "boolean" ? options : Boolean(options?.capture)}`;
  const { addEventListener: add, removeEventListener: remove } = window;
  window.addEventListener = function (type, listener, options) {
    // One that removes itself is no leak.
    if (listener && !options?.once && !options?.signal) {
      if (!live.has(listener)) live.set(listener, new Set());
      live.get(listener).add(keyOf(type, options));
    }
    return add.call(this, type, listener, options);
  };
  window.removeEventListener = function (type, listener, options) {
    live.get(listener)?.delete(keyOf(type, options));
    if (live.get(listener)?.size === 0) live.delete(listener);
    return remove.call(this, type, listener, options);
  };
  window.__liveWindowListeners = () => [...live.values()].reduce((sum, keys) => sum + keys.size, 0);
}

const VISITED = {
  tasks: ".tw-tasks-list > [aria-posinset]",
  calendar: ".tw-cal-body .virtual-list > [role=listitem]",
  files: "#files-list .virtual-list > [aria-posinset]",
};

test("a page with a long list, left many times in one document, leaves no listener and no memory behind", async (t) => {
  const app = await launch(t, {
    signedIn: true,
    prepare: (sandbox) => {
      writeTasks(sandbox, 500);
      writeFolder(sandbox, "Documents", 500);
    },
  });
  await app.evaluate(countWindowListeners);
  const listeners = () => app.evaluate(() => __liveWindowListeners());
  const toDashboard = async () => {
    await app.open("dashboard");
    await app.waitFor(".tw-tools-grid [role=listitem]");
    return listeners();
  };
  // The dashboard's tools are a long list too, which scrolls with the window.
  let before = await toDashboard();
  assert.ok(before > 0);
  const leftBehind = new Set();
  const visitAll = async () => {
    for (const [page, row] of Object.entries(VISITED)) {
      await app.open(page);
      await app.waitFor(row);
      const after = await toDashboard();
      if (after !== before) leftBehind.add(`${page}: ${after - before}`);
      before = after;
    }
  };

  // The first visits load what every later one shares. A visit kept alive held some 0.95 MiB.
  for (let round = 0; round < 10; round++) await visitAll();
  assert.deepEqual([...leftBehind], []);
  // The browser also keeps a spare process, which has drawn nothing.
  const [web] = pageProcesses(app.process.pid).sort((a, b) => residentBytes(b) - residentBytes(a));
  // The browser lets a test have the garbage collected first, which it may otherwise leave for later. WebKit does not,
  // and its process grows by some 0.15 MiB a visit even for pages without a list.
  const heldBytes = async () => {
    if (CHROMIUM) await app.window.session.send("HeapProfiler.collectGarbage");
    return residentBytes(web);
  };
  const settled = await heldBytes();
  const visits = 40 * Object.keys(VISITED).length;
  for (let round = 0; round < 40; round++) await visitAll();
  const grown = ((await heldBytes()) - settled) / 2 ** 20;
  assert.ok(grown < (CHROMIUM ? 0.1 : 0.4) * visits, `${grown.toFixed(1)} MiB more after ${visits} visits`);
  assert.deepEqual([...leftBehind], []);
});
