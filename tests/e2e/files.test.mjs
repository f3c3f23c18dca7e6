import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { launch } from "./support/app.mjs";
import { ROOT } from "./support/sandbox.mjs";

const PREVIEW = "#files-preview";
const STATUS = "#files-status";
const ODD_NAME = "a & <b>$(c).PDF";

function prepare(sandbox) {
  sandbox.write("Documents/notes/todo.txt", "<first>\r\nsecond");
  sandbox.write("Documents/big.log", "\n".repeat(600_000));
  sandbox.write("Documents/data", Buffer.from([0xff, 0xfe, 0x41]));
  sandbox.write("Documents/logo.png", readFileSync(join(ROOT, "resources/icons/128x128.png")));
  sandbox.write(`Documents/${ODD_NAME}`, "%PDF");
}

test("files are browsed, previewed, opened and handed to the chat", async (t) => {
  const app = await launch(t, { signedIn: true, prepare });
  const choose = (name) => app.clickText(name, "#files-list");
  await app.open("files");
  assert.deepEqual(await app.waitFor(".entry-name"), ["..", "notes", ODD_NAME, "big.log", "data", "logo.png"]);

  await choose("logo.png");
  await app.waitUntil(() => document.querySelector("#files-preview img")?.naturalWidth === 128);
  await choose("big.log");
  await app.waitForText("truncated at 512.0 KB", ".preview-meta");
  await app.evaluate(() => document.querySelector(".ln-block:last-child").scrollIntoView());
  await app.waitForText(/524289$/, ".ln-num");
  await choose("data");
  await app.waitForText("This file looks like binary data.", PREVIEW);

  const odd = join(app.sandbox.home, "Documents", ODD_NAME);
  await choose(ODD_NAME);
  await app.waitForText("Binary file (.pdf)", PREVIEW);
  await app.click("#preview-open");
  await app.until(() => app.sandbox.opened().includes(odd));
  await app.click("#preview-send-to-chat");
  await app.waitForText("to the clipboard", STATUS);
  await app.waitForClipboard(odd);
  // From a row, without leaving the file that is shown.
  await app.click('.entry[data-path$="big.log"] .entry-add');
  await app.until(async () => (await app.clipboard()).endsWith("big.log"));
  assert.deepEqual(await app.texts(".entry.selected .entry-name"), [ODD_NAME]);
  assert.equal(await app.text(".preview-meta"), "Binary file (.pdf)");

  await choose("notes");
  await choose("todo.txt");
  assert.equal(await app.text(".ln-text"), "<first>\nsecond");

  await app.clickText("Documents", "#files-roots");
  await app.click(".entry-up button");
  await app.waitForText("is outside the allowed paths", STATUS);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a name whose controls would reorder it reads as what it is, title and preview included", async (t) => {
  const name = "invoice\u202Etxt.exe";
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => sandbox.write(`Desktop/${name}`, "MZ") });
  await app.open("files");
  const shown = "invoice[U+202E]txt.exe";
  assert.deepEqual(await app.waitFor(".entry-name"), ["..", shown]);
  assert.equal(await app.evaluate(() => document.querySelector(".entry[data-kind=file] .entry-open").title), shown);
  await app.clickText(shown, "#files-list");
  await app.waitForText(shown, ".preview-path");
  await app.screenshot("files-control-in-name");
  // What the user chose, as it is named on the disk; the line that says so reads as the list does.
  await app.click("#preview-open");
  await app.waitForText(`${shown} in default app.`, STATUS);
  assert.deepEqual(app.sandbox.opened(), [join(app.sandbox.home, "Desktop", name)]);
});

test("only the standard folders that exist are offered, and none is an error", async (t) => {
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => sandbox.write("Downloads/setup.sh", "") });
  await app.open("files");
  assert.deepEqual(await app.waitFor(".entry-name"), ["..", "setup.sh"]);
  assert.deepEqual(await app.texts(".root-chip"), [join(app.sandbox.home, "Downloads")]);
  assert.equal(await app.text(STATUS), "");
  await app.screenshot("files-only-downloads");

  rmSync(join(app.sandbox.home, "Downloads"), { recursive: true });
  app.sandbox.write("Desktop/notes.txt", "");
  await app.open("dashboard");
  await app.open("files");
  assert.deepEqual(await app.waitFor(".entry-name"), ["..", "notes.txt"]);
  assert.deepEqual(await app.texts(".root-chip"), [join(app.sandbox.home, "Desktop")]);

  rmSync(join(app.sandbox.home, "Desktop"), { recursive: true });
  await app.open("dashboard");
  await app.open("files");
  await app.waitForText(/^There is nothing to browse yet/, STATUS);
  assert.equal(await app.evaluate(() => document.querySelector("#files-status").dataset.kind), "info");
  assert.deepEqual(app.consoleErrors(), []);
});

test("a file or folder that the system cannot open says so, once its opener has ended", async (t) => {
  const app = await launch(t, {
    signedIn: true,
    prepare(sandbox) {
      prepare(sandbox);
      sandbox.fakeProgram("xdg-open", "exit 3");
    },
  });
  await app.open("files");
  await app.clickText(ODD_NAME, "#files-list");
  await app.click("#preview-open");
  const file = join(app.sandbox.home, "Documents", ODD_NAME);
  await app.waitForText(
    `Could not open ${file}: no program to open it was found (xdg-open exit code 3)`,
    "#tw-toast-container .tw-toast-error",
  );
  assert.deepEqual(app.consoleErrors(), []);
});
