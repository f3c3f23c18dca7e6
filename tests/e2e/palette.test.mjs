import assert from "node:assert/strict";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

const SELECTED = ".cmd-k-item.selected .cmd-k-label";
// Before the extras, which follow in the catalog's order.
const ITEMS = [
  "Dashboard",
  "Files",
  "Notebook",
  "Calendar",
  "Settings",
  "Provider Keys",
  "Tasks",
  "Agents",
  "Workflows",
  "Explore Codebase",
  "Code Review",
  "Fix Tests",
  "Plan a Project",
  "Pair Debug",
  "Docs From Code",
  "Local Terminal",
  "Tidewell · TUI",
  "Add-On Modules",
  "Tidewell · Chat",
  "Refresh tier",
  "Open TW data folder",
  "Show keyboard shortcuts",
  "Sign out",
];

async function run(app, label) {
  await app.press("Control+k");
  await app.keys(`${label}\n`);
}

const hasFocus = (app, selector) => app.evaluate((query) => document.activeElement.matches(query), selector);

test("the palette is worked by keyboard and gives the focus back", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("pricing");
  await app.evaluate(() => document.querySelector("#pricing-back").focus());

  await app.press("Control+k");
  const labels = await app.waitFor(".cmd-k-label");
  assert.deepEqual(labels.slice(0, ITEMS.length), ITEMS);
  assert.ok(labels.slice(ITEMS.length).every((label) => label.startsWith("Run tw-")));
  await app.press("ArrowUp");
  assert.equal(await app.text(SELECTED), labels.at(-1));
  await app.press("ArrowDown", "Tab");
  assert.equal(await app.text(SELECTED), "Dashboard");

  await app.keys("zzz\n");
  assert.equal(await app.text("#cmd-k-status"), "No matches. Press Esc to close.");
  await app.press("Escape");
  await app.waitGone(".cmd-k-overlay");
  assert.ok(await hasFocus(app, "#pricing-back"));

  await run(app, "dshb");
  await app.waitFor(".tw-greeting");
});

test("the pointer selects a row only when it moves, not when the list scrolls under it at rest", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.press("Control+k");
  await app.waitFor(".cmd-k-label");
  // The pointer rests off the rows, so that only the moves below reach them.
  await app.moveTo({ x: 2, y: 2 });
  // A list that scrolls under a pointer at rest gets moves where the last one was, and the first that it gets may be
  // one of those.
  const moves = [
    ["the first move seen", 5, { screenX: 300, screenY: 200 }, "Dashboard"],
    ["a move where the last one was", 6, { screenX: 300, screenY: 200 }, "Dashboard"],
    ["a move of the user's", 6, { screenX: 300, screenY: 230 }, "Tasks"],
    ["the list scrolled under it", 7, { screenX: 300, screenY: 230 }, "Tasks"],
  ];
  for (const [what, row, at, selected] of moves) {
    await app.evaluate(
      ([index, point]) =>
        document
          .querySelector(`#cmd-k-item-${index}`)
          .dispatchEvent(new MouseEvent("mousemove", { bubbles: true, ...point })),
      [row, at],
    );
    assert.equal(await app.text(SELECTED), selected, what);
  }
});

test("a modal keeps the focus, and Escape closes only the topmost layer", async (t) => {
  const app = await launch(t, { signedIn: true });
  await run(app, "shortcuts");
  await app.waitFor(".shortcut-table");
  for (const key of ["Tab", "Shift+Tab"]) {
    await app.press(key);
    assert.ok(await hasFocus(app, "#shortcuts-modal-dismiss"), key);
  }

  await app.press("Control+k", "Escape");
  await app.waitGone(".cmd-k-overlay");
  await app.waitFor(".shortcut-table");
  await app.press("Escape");
  await app.waitGone(".modal-overlay");
});

test("an action that fails says so in a toast", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.waitFor(".tw-greeting");
  app.cloud.fail("GET /v1/auth/me", 503);
  await run(app, "refresh tier");
  await app.waitForText(/Refresh failed: .*503/, ".tw-toast-error");
  await app.click(".tw-toast-error .tw-toast-dismiss");
  await app.waitGone(".tw-toast-error");
});

test("signing out asks first", async (t) => {
  const app = await launch(t, { signedIn: true });
  // By mouse, because WebDriver never returns from a key that opens a dialog.
  const chooseSignOut = async () => {
    await app.press("Control+k");
    await app.keys("sign");
    await app.clickText("Sign out", "#cmd-k-results");
  };

  await chooseSignOut();
  assert.match(await app.dismissDialog(), /^Sign out of Tidewell\?/);
  assert.equal((await app.invoke("first_run_report")).needs_nimbra_login, false);

  await chooseSignOut();
  await app.acceptDialog();
  await app.waitFor(".login-card");
  assert.equal((await app.invoke("first_run_report")).needs_nimbra_login, true);
});
