import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { launch, program, Sandbox, until } from "./support/app.mjs";

const RUNNER = program("tw-agent-runner");

const inMinutes = (minutes) => new Date(Date.now() + minutes * 60_000).toISOString();

/** An event that is due, bound to a new agent. Returns the function that lists its runs. */
function scheduleAgent(cloud) {
  const task = cloud.addAgentTask({ name: "Tide check", prompt: "When is high tide?" });
  const times = { start_at: inMinutes(8), end_at: inMinutes(30) };
  const event = cloud.addEvent({ title: "Sail", ...times, agent_task_id: task.id, agent_enabled: true });
  return () => cloud.agentRuns().filter((run) => run.event_id === event.id);
}

test("an agent is created, run, read, edited and deleted", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("agent-tasks");
  await app.waitForText("Background runner is installed but not running");
  await app.clickText("Dismiss", ".tw-agent-pending");
  await app.waitGone(".tw-agent-pending");

  await app.clickText("New agent");
  await app.clickText("Create agent");
  await app.waitForText("The agent needs a name.", ".tw-agent-error");
  for (const [id, text] of Object.entries({ name: "Echo", prompt: "<i>hi</i>", description: "d", model: "small" })) {
    await app.type(`#tw-agent-${id}`, text);
  }
  await app.clickText("Create agent");
  await app.waitForText("Echo", ".tw-agent-name");

  const row = ".tw-agent-row:last-child";
  await app.clickText("Run now", row);
  await app.clickText("Run history");
  await app.waitForText("answering as small. You said: <i>hi</i>", ".tw-agent-run-summary");
  assert.match(await app.text(".tw-agent-run-head"), /^Succeeded.*exit 0/s);

  await app.clickText("Definitions");
  await app.clickText("Edit", row);
  await app.type("#tw-agent-description", "");
  await app.type("#tw-agent-model", "");
  await app.clickText("Save changes");
  await app.waitGone(".tw-agent-form");
  const { description, model_id } = app.cloud.agentTasks().at(-1);
  assert.deepEqual([description, model_id], ["", ""]);

  await app.clickText("Delete", row);
  await app.acceptDialog();
  await app.until(async () => (await app.texts(".tw-agent-row")).length === 1);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a list that fails to load says why, and comes on a retry", async (t) => {
  const app = await launch(t, { signedIn: true });
  // Until lifted: the page's list of results asks for the same list beside it, and may come first.
  const recover = app.cloud.fail("GET /v1/agent-tasks", 503);
  const recoverRuns = app.cloud.fail("GET /v1/agent-runs", 503);
  await app.open("agent-tasks");
  await app.waitForText(/^list agent tasks failed: .*status code 503$/, ".tw-agent-error");
  // The panels do without both lists, and the definitions without the runs.
  await app.waitFor(".tw-agent-scheduler");
  recover();
  await app.click("#tw-agent-retry");
  await app.waitForText("Morning briefing", ".tw-agent-name");
  await app.waitForText(/^list agent runs failed: .*status code 503$/, ".tw-agent-error");
  recoverRuns();
  await app.click("#tw-agent-retry");
  await app.waitGone(".tw-agent-error");
  assert.deepEqual(await app.texts("#tw-agent-retry"), []);
  assert.deepEqual(app.consoleErrors(), []);
});

test("with the application and the runner both at work, a due event runs exactly once", async (t) => {
  const app = await launch(t, { signedIn: true });
  const env = { TW_AGENT_RUNNER_JWT: app.cloud.issueToken() };
  await app.close();
  const runs = scheduleAgent(app.cloud);

  // Both claims are held back until they can arrive together.
  const release = app.cloud.stall("POST /v1/agent-runs/claim");
  await app.start();
  const runner = app.sandbox.run(RUNNER, ["--once"], { env });
  await until(() => app.cloud.requestsTo("POST /v1/agent-runs/claim").length === 2);
  release();
  assert.match((await runner).stdout, /^launched=(1 skipped=0|0 skipped=1) failed=0\n$/);
  await until(() => runs()[0]?.status === "succeeded");
  assert.equal(runs().length, 1);
  assert.equal(app.cloud.requestsTo("POST /v1/chat/completions").length, 1);

  const looping = app.sandbox.start(RUNNER, [], { env });
  await looping.until(() => looping.stderr === "[tw-agent-runner] started (tick 60s, lookahead 10m)\n");
  await app.open("agent-tasks");
  await app.waitForText("Background runner active");
});

test("the application's scheduler runs a due event, and the page shows the result", async (t) => {
  const app = await launch(t, { signedIn: true });
  const runs = scheduleAgent(app.cloud);
  await app.restart();
  await until(() => runs()[0]?.status === "succeeded");
  await app.open("agent-tasks");
  await app.waitForText("1 launched", ".tw-agent-scheduler");
  assert.equal(await app.text(".tw-agent-pending-name"), "Tide check");
  await app.clickText("View", ".tw-agent-pending-row");
  await app.waitForText("You said: When is high tide?", ".tw-agent-artifact-body");
});

test("a run whose worker was killed is closed as failed at the next start, and the page says why", async (t) => {
  const app = await launch(t, { signedIn: true });
  const task = app.cloud.addAgentTask({ name: "Tide check", prompt: "When is high tide?" });
  const release = app.cloud.stall("POST /v1/chat/completions");
  t.after(release);
  const { run_id, worker_pid } = await app.invoke("tw_agent_run_now", { taskId: task.id });
  await until(() => app.cloud.requestsTo("POST /v1/chat/completions").length === 1);
  process.kill(worker_pid, "SIGKILL");

  await app.restart();
  const run = () => app.cloud.agentRuns().find(({ id }) => id === run_id);
  await until(() => run().status === "failed");
  assert.equal(run().error, "the worker ended without a result: it was killed or it crashed");
  await app.open("agent-tasks");
  await app.clickText("Run history");
  await app.waitForText("the worker ended without a result", ".tw-agent-run-error");
  assert.match(await app.text(".tw-agent-run-head"), /^Failed/);
  assert.deepEqual(app.consoleErrors(), []);
});

for (const [moment, stalled] of [
  ["before the cloud's answer to its claim", "POST /v1/agent-runs/claim"],
  ["between its claim and its worker", "GET /v1/agent-tasks/:id"],
]) {
  test(`a run whose runner was killed ${moment} is closed as failed at the next tick`, async (t) => {
    const sandbox = await Sandbox.create(t);
    const { cloud } = sandbox;
    const env = { TW_AGENT_RUNNER_JWT: cloud.issueToken() };
    const runs = scheduleAgent(cloud);
    const release = cloud.stall(stalled);
    t.after(release);
    const runner = sandbox.start(RUNNER, ["--once"], { env });
    await runner.until(() => cloud.requestsTo(stalled).length === 1);
    runner.kill("SIGKILL");
    await runner.exited();
    release();
    await until(() => runs()[0]?.status === "running");

    const { stdout } = await sandbox.run(RUNNER, ["--once"], { env });
    assert.equal(stdout, "launched=0 skipped=1 failed=0\n");
    assert.equal(runs()[0].status, "failed");
    assert.equal(
      runs()[0].error,
      "the run was claimed but its worker never started: the launching program ended first",
    );
    await sandbox.run(RUNNER, ["--once"], { env });
    assert.equal(cloud.requestsTo("POST /v1/agent-runs/:id/complete").length, 1);
  });
}

test("a run whose worker was killed between its result and its report is reported at the next tick", async (t) => {
  const sandbox = await Sandbox.create(t);
  const { cloud } = sandbox;
  const env = { TW_AGENT_RUNNER_JWT: cloud.issueToken() };
  const runs = scheduleAgent(cloud);
  const notes = "PUT /v1/users/me/workspace/notes/:id/:subkey";
  const release = cloud.stall(notes);
  t.after(release);
  assert.equal((await sandbox.run(RUNNER, ["--once"], { env })).stdout, "launched=1 skipped=0 failed=0\n");
  await until(() => cloud.requestsTo(notes).length === 1);
  const folder = join(sandbox.dataDir, "tasks", "runs", String(runs()[0].id));
  assert.equal(readFileSync(join(folder, "done"), "utf8"), "succeeded");
  const { pid } = JSON.parse(readFileSync(join(folder, "worker.json"), "utf8"));
  process.kill(pid, "SIGKILL");
  await until(() => !existsSync(`/proc/${pid}`));
  release();
  assert.equal(runs()[0].status, "running");

  await sandbox.run(RUNNER, ["--once"], { env });
  assert.equal(runs()[0].status, "succeeded");
  await sandbox.run(RUNNER, ["--once"], { env });
  assert.equal(cloud.requestsTo("POST /v1/agent-runs/:id/complete").length, 1);
});

test("a run whose report the cloud refuses is reported again at later starts, then marked as not reported", async (t) => {
  const app = await launch(t, { signedIn: true });
  const task = app.cloud.addAgentTask({ name: "Tide check", prompt: "When is high tide?" });
  app.cloud.fail("POST /v1/agent-runs/:id/complete", 503);
  const completions = () => app.cloud.requestsTo("POST /v1/agent-runs/:id/complete").length;
  const { run_id } = await app.invoke("tw_agent_run_now", { taskId: task.id });
  await until(() => existsSync(join(app.sandbox.dataDir, "tasks", "runs", String(run_id), "report.json")));
  assert.equal(completions(), 1);

  // The worker's report, and one at each start's first look at the calendar.
  for (let attempt = 2; attempt <= 5; attempt += 1) {
    await app.restart();
    await until(() => completions() === attempt);
  }
  await app.restart();
  await app.open("agent-tasks");
  await app.clickText("Run history");
  await app.waitForText("Finished here, not reported", ".tw-agent-run-head");
  assert.equal(completions(), 5);
  assert.deepEqual(app.consoleErrors(), []);
});

test("the runner works alone, with the token that twcli keeps in the keyring", async (t) => {
  const sandbox = await Sandbox.create(t);
  const { cloud } = sandbox;
  const run = (...args) => sandbox.run(RUNNER, args).then(({ status, stdout, stderr }) => [status, stdout, stderr]);
  await sandbox.startKeyring();
  assert.match((await run("--once")).join("|"), /^2\|\|\[tw-agent-runner\] no NIMBRA credential found\.\nSign in/);
  assert.deepEqual(await run("x"), [64, "", "[tw-agent-runner] unknown argument 'x'\n[tw-agent-runner] try --help\n"]);
  assert.match((await run("--tick-seconds", "30", "-h")).join("|"), /^0\|tw-agent-runner — .*\(default 60, min 5\)/s);

  const jwt = cloud.issueToken();
  const entry = ["store", "--label=twcli", "service", "com.velmoracloud.twcli", "username", "jwt"];
  await sandbox.run("secret-tool", entry, { input: JSON.stringify({ jwt }) });
  const runs = scheduleAgent(cloud);
  cloud.fail("GET /calendars/events", 503, { times: 1 });
  assert.match((await run("--once")).join("|"), /^1\|launched=0 skipped=0 failed=0\n\|.* fetch failed: calendar fetch/);

  // The worker outlives the runner.
  const release = cloud.stall("POST /v1/chat/completions");
  assert.deepEqual(await run("--once"), [0, "launched=1 skipped=0 failed=0\n", ""]);
  release();
  await until(() => runs()[0].status === "succeeded");
  assert.deepEqual(await run("--once"), [0, "launched=0 skipped=1 failed=0\n", ""]);
  assert.deepEqual(sandbox.filesHolding(jwt), []);
});
