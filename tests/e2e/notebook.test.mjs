import assert from "node:assert/strict";
import { test } from "node:test";
import { FREE, launch } from "./support/app.mjs";

async function openNotebook(t) {
  const app = await launch(t, { signedIn: FREE });
  await app.open("notebook");
  await app.click("#nb-new");
  return app;
}

test("notes are saved as the user moves on, and outlive a restart", async (t) => {
  const app = await openNotebook(t);
  await app.type("#nb-title", "First");
  await app.click("#nb-save-new");
  await app.type("#nb-title", "Second");

  // Each click saves the note that is left, which moves it to the top under the pointer.
  await app.clickText("First", "#nb-list");
  await app.waitForText("First", "#nb-title");
  await app.type("#nb-body", "edited");
  await app.clickText("Second", "#nb-list");
  await app.waitForText("Second", "#nb-title");
  assert.deepEqual(await app.texts(".note-title"), ["First", "Second"]);

  await app.type("#nb-body", "left open");
  await app.open("dashboard");
  await app.restart();
  await app.open("notebook");
  assert.deepEqual(await app.waitFor(".note-preview"), ["left open", "edited"]);

  await app.click("#nb-delete");
  assert.equal(await app.acceptDialog(), 'Delete "Second"?');
  await app.waitForText("(1/200)");
});

test("a save that fails is not shown as saved", async (t) => {
  const app = await openNotebook(t);
  await app.evaluate(() => {
    const body = document.querySelector("#nb-body");
    body.hidden = true;
    body.value = "x".repeat(6 * 1024 * 1024);
    body.dispatchEvent(new Event("input"));
  });
  await app.click("#nb-save");
  await app.waitForText("Not saved", "#nb-status");
});

test("a full notebook still saves the open note, but starts no new one", async (t) => {
  const app = await launch(t, { signedIn: FREE });
  await app.evaluate(() => {
    const notes = Array.from({ length: 200 }, (_, at) => ({ id: `n_${at}`, title: "", body: "", createdAt: at }));
    localStorage.setItem("tw.notebook.v1", JSON.stringify(notes));
  });
  await app.open("notebook");
  await app.type("#nb-body", "kept");
  await app.click("#nb-save-new");
  assert.equal(await app.acceptDialog(), "Notebook is full (200 notes). Delete some first.");
  await app.waitForText("Saved", "#nb-status");
  assert.equal((await app.texts(".note-preview"))[0], "kept");
  await app.click("#nb-new");
  await app.acceptDialog();
  assert.equal(await app.text(".page-title"), "Notebook (200/200)");

  await app.click("#nb-delete");
  assert.equal(await app.acceptDialog(), 'Delete "this note"?');
  await app.waitForText("(199/200)");
});
