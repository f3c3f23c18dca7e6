// Workflows, from their own page and from the terminal's REPL.

import assert from "node:assert/strict";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

const STATUS = "#workflows-active-status";
const LINES = ".workflows-active-line";

async function runWithGoal(app, goal) {
  await app.type("#workflow-modal-goal", goal);
  await app.click(".workflow-modal .primary-button");
}

test("a workflow is run, followed to its receipt, and run again from its recipe", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("workflows", { workflowHint: "explore" });
  await runWithGoal(app, "  ");
  await app.waitForText("Tell the workflow what to look at first.", ".workflow-modal");
  await runWithGoal(app, 'the "src" <folder>');

  await app.waitForText("All clear. The team delivered 5 lines of output.");
  assert.deepEqual(await app.texts(LINES), [
    "Stand-in workflow runtime, on velmora-main",
    'Goal: the "src" <folder>',
    "[1/3] @explorer lists the files",
    "[2/3] @explorer reads the entry points",
    "[3/3] @explorer sums up what the code does",
    "Workflow finished.",
  ]);

  await app.click("#workflows-hero-recipes");
  await app.clickText("Re-run", ".workflow-recipe-card");
  assert.equal(await app.text("#workflow-modal-goal"), 'the "src" <folder>');
  await runWithGoal(app, "[fail]");
  await app.waitForText("Stopped with a problem", STATUS);
  await app.waitForText("The workflow took too long.", LINES);

  // A recipe outlives its workflow, and can be forgotten.
  await app.evaluate(() =>
    localStorage.setItem("tw.workflows.recipes.v1", JSON.stringify({ "workflows/gone.prose": { goal: "g" } })),
  );
  await app.click("#workflows-hero-recipes");
  await app.clickText("Re-run", ".workflow-recipe-card");
  await app.waitForText("That workflow isn't available anymore.", "#workflows-active");
  await app.click("#workflows-hero-recipes");
  await app.clickText("Forget", ".workflow-recipe-card");
  await app.waitForText("No recipes yet.", ".workflow-recipes");
  await app.click('.workflow-recipes [aria-label="Close recipes panel"]');
  await app.waitGone(".workflow-recipes");

  for (const { file } of await app.invoke("prose_examples")) {
    assert.deepEqual(await app.invoke("prose_compile", { fileOrSlug: file }), { ok: true, errors: [], warnings: [] });
  }
  assert.deepEqual(app.consoleErrors(), []);
});

test("a run is picked up again after a reload, and can be cancelled", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("workflows", { workflowHint: "code-review" });
  await runWithGoal(app, "[wait]");
  await app.waitForText("[1/3]", LINES);
  const before = await app.texts(LINES);

  await app.reload();
  await app.waitFor(".tw-greeting");
  await app.open("workflows");
  await app.waitForText("Running", STATUS);
  await app.click("#workflows-active-kill");
  await app.waitForText("You stopped this run. Nothing was saved.");
  assert.equal(await app.text(STATUS), "Cancelled");
  assert.deepEqual(await app.texts(LINES), [...before, "Workflow cancelled."]);
});

test("the REPL runs one workflow at a time, and shows a cancelled one as such", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("terminal", { defaultShell: "prose" });
  await app.waitUntil(() => document.querySelectorAll("#prose-repl-workflow option").length === 6);
  await app.type("#prose-repl-goal", "[wait]\n");
  await app.waitForText("[1/3]", "#prose-repl-output");
  await app.type("#prose-repl-goal", "second\n");
  await app.click("#prose-repl-cancel");
  await app.waitForText("cancelled", "#prose-repl-pill");
  assert.equal((await app.texts(".prose-repl-line"))[1], "Goal: [wait]");

  await app.click("#prose-repl-run");
  await app.waitForText("Last run: Explore Codebase — done", "#prose-repl-summary");
  assert.equal((await app.texts(".prose-repl-line")).length, 5);
});
