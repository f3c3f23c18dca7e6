import assert from "node:assert/strict";
import { existsSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { FREE, launch } from "./support/app.mjs";

const MARKUP = "<img src=x onerror=alert(1)>";
const row = (id) => `.tw-tasks-row[title="local_id: ${id}"]`;

async function openTasks(app) {
  await app.open("tasks");
  await app.waitForText("Last sync:");
  await app.waitGone(".tw-tasks-auto-sync");
}

async function signOut(app) {
  await app.press("Control+k");
  await app.keys("sign");
  await app.clickText("Sign out", "#cmd-k-results");
  await app.acceptDialog();
  await app.waitFor(".login-card");
}

async function syncNow(app) {
  await app.clickText("Sync now");
  await app.acceptDialog();
  return app.acceptDialog();
}

test("a paid user keeps tasks and syncs them both ways", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openTasks(app);
  assert.match((await app.texts(".tw-tasks-date-header"))[1], /^Today · /);

  await app.type(".tw-tasks-input-name", "Order oil");
  await app.choose(".tw-tasks-input-prio", "high");
  await app.clickText("+ Add");
  await app.waitForText("Order oil", ".tw-tasks-row-name");
  assert.deepEqual(await app.texts(".tw-tasks-add-form :is(.tw-tasks-input-name, select)"), ["", "medium"]);

  await app.click(`${row("demo-call")} .tw-tasks-checkbox`);
  await app.waitFor(`${row("demo-call")}.is-completed`);
  await app.clickText("Edit", row("demo-call"));
  await app.type(".tw-tasks-edit-form .tw-tasks-input-name", "Call Ines\n");
  await app.waitGone(".tw-tasks-edit-form");
  await app.clickText("Delete", row("demo-invoice"));
  assert.match(await app.acceptDialog(), /^Delete task "Send the invoice/);
  await app.waitGone(row("demo-invoice"));

  app.cloud.putTask("demo-plan", { name: MARKUP });
  assert.match(await syncNow(app), /pushed 2 \(0 errs\), pulled 3 \(added 0, updated 1\)/);
  assert.deepEqual(await app.texts(".tw-tasks-row-name"), ["Call Ines", "Order oil", MARKUP]);
  const inCloud = app.cloud.tasks().map(({ name, completed, priority }) => [name, completed, priority]);
  assert.deepEqual(inCloud.slice(1), [
    ["Call Ines", true, "high"],
    [MARKUP, false, "low"],
    ["Order oil", false, "high"],
  ]);

  await app.clickText("Help: how to use Tasks");
  await app.waitForText("What Nimbra does", ".mhelp-panel");
  await app.press("Escape");
  await app.waitGone(".mhelp-overlay");

  await app.invoke("tw_task_login", { token: "secret" });
  assert.equal(statSync(join(app.sandbox.dataDir, "tasks", "nimbra_task_token")).mode & 0o777, 0o600);
  assert.deepEqual(app.consoleErrors(), []);
});

test("after a sign-in as someone else, a sync sends none of the first account's tasks, which come back with it", async (t) => {
  const app = await launch(t, { signedIn: true });
  app.cloud.setTier(FREE.email, "pro");
  await openTasks(app);
  await app.type(".tw-tasks-input-name", "Order oil\n");
  await app.waitForText("Order oil", ".tw-tasks-row-name");

  await signOut(app);
  await app.signIn(FREE);
  await openTasks(app);
  await app.waitForText("No tasks yet.");
  await app.type(".tw-tasks-input-name", "Renew licence\n");
  await app.waitForText("Renew licence", ".tw-tasks-row-name");
  await syncNow(app);
  assert.deepEqual(
    app.cloud.tasks(FREE.email).map(({ name }) => name),
    ["Renew licence"],
  );

  await signOut(app);
  await app.signIn();
  await openTasks(app);
  await app.waitForText("Order oil", ".tw-tasks-row-name");
  assert.ok(!(await app.texts(".tw-tasks-row-name")).includes("Renew licence"));
  assert.deepEqual(app.consoleErrors(), []);
});

test("a failed sync leaves the page usable, and a damaged file is left alone", async (t) => {
  const app = await launch(t, { signedIn: true });
  app.cloud.fail("GET /v1/tasks", 503, { times: 1 });
  await app.open("tasks");
  await app.waitForText("⚠ Stale");
  await app.waitForText("No tasks yet.");
  await syncNow(app);
  await app.waitGone(".tw-tasks-auto-sync-error");

  const file = app.sandbox.write(join(app.sandbox.dataDir, "tasks", "tasks.json"), "[{");
  await app.type(".tw-tasks-input-name", "Not lost\n");
  await app.waitForText("Failed to parse", ".tw-tasks-error");
  await assert.rejects(
    app.invoke("tw_tasks_page"),
    ({ value }) => value.code === "load_failed" && value.tier === "pro",
  );
  assert.equal(app.sandbox.read(file), "[{");

  app.sandbox.write(file, "[]");
  await app.clickText("Refresh");
  await app.waitForText("Not lost", ".tw-tasks-input-name");
});

test("a sync whose pushes fail is a failed sync, and the time of the last sync stays", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openTasks(app);
  const { last_sync } = await app.invoke("tw_tasks_page");
  assert.ok(last_sync);
  await app.type(".tw-tasks-input-name", "Order oil\n");
  await app.waitForText("Order oil", ".tw-tasks-row-name");

  app.cloud.fail("PUT /v1/tasks/:id", 503);
  await app.clickText("Sync now");
  await app.acceptDialog();
  await app.waitForText(/^1 of 1 tasks could not be pushed, the first with: .*status code 503/, ".tw-tasks-error");
  assert.equal((await app.invoke("tw_tasks_page")).last_sync, last_sync);

  app.cloud.recover();
  assert.match(await syncNow(app), /^Nimbra sync complete:\s+Synced: pushed 1 \(0 errs\)/);
  assert.notEqual((await app.invoke("tw_tasks_page")).last_sync, last_sync);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a damaged owner file is shown on the page, and no task goes elsewhere until it is mended", async (t) => {
  const tasks = (sandbox) => join(sandbox.dataDir, "tasks");
  const app = await launch(t, {
    signedIn: true,
    prepare: (sandbox) => {
      sandbox.write(join(tasks(sandbox), "tasks.json"), '[{"local_id":"a","name":"Kept","date":"2026-03-05"}]');
      sandbox.write(join(tasks(sandbox), "account"), "zzz");
    },
  });
  await app.open("tasks");
  await app.waitForText(/account is damaged.*Remove it/, ".tw-tasks-error");
  for (const [command, args] of [
    ["tw_task_add", { args: { name: "Lost" } }],
    ["tw_task_done", { localId: "a", completed: true }],
  ]) {
    await assert.rejects(app.invoke(command, args), ({ value }) => value.code === "load_failed");
  }
  assert.equal(app.sandbox.read(join(tasks(app.sandbox), "account")), "zzz");
  assert.ok(!existsSync(join(tasks(app.sandbox), "accounts")));

  rmSync(join(tasks(app.sandbox), "account"));
  await app.clickText("Refresh");
  await app.waitForText("Kept", ".tw-tasks-row-name");
  assert.match(app.sandbox.read(join(tasks(app.sandbox), "account")), /^[0-9a-f]{32}$/);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a free user is offered the upgrade, and keeps the calendar", async (t) => {
  const app = await launch(t, { signedIn: FREE });
  await app.open("agent-tasks");
  await app.waitForText("Scheduled agents are available on Pro and above.", ".tw-agent-upgrade");
  await app.open("calendar");
  await app.waitForText("Scheduled agents are unavailable right now.", ".tw-cal-agenttask-box");
  await app.waitForText("No events on this day.");
  await app.clickText("+ New event");
  await app.waitForText("Scheduled agents are unavailable right now.", ".tw-cal-agent-block");
  await app.press("Escape");
  await app.open("tasks");
  await app.waitForText("Tasks is a Pro feature");
  await app.click('.tw-tasks-back-btn[title="Back to Dashboard"]');
  await app.waitGone(".tasks-page");
  await app.open("tasks");
  await app.clickText("See plans");
  await app.waitGone(".tasks-page");

  const refusal = await app.invoke("tw_task_add", { args: { name: "n" } }).catch((error) => error.value);
  assert.deepEqual([refusal.code, refusal.tier], ["paid_tier_required", "free"]);
  assert.deepEqual(app.cloud.requestsTo("/v1/tasks"), []);
  assert.deepEqual(app.consoleErrors(), []);
});
