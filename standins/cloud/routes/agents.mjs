// Agent tasks, their runs, and the storage that their results take.

import { checkBody, HttpError, Reply } from "../http.mjs";
import { hoursFromNow, notesOf, requirePaid, Table, writeNote } from "../store.mjs";
import { DEMO } from "../users.mjs";

const MB = 1024 * 1024;

const CHANGES = {
  name: "string?",
  prompt: "string?",
  description: "string?",
  workflow: "string?",
  model_id: "string?",
  tool_execution: "string?",
  notify: "string?",
  priority: "string?",
  enabled: "boolean?",
};
const NEW_TASK = { ...CHANGES, name: "string", prompt: "string", local_id: "string?" };
const CLAIM = { task_id: "number", event_id: "number?", scheduled_for: "string", claimed_by: "string" };
const COMPLETION = {
  status: "string",
  exit_code: "number?",
  error: "string?",
  summary: "string?",
  artifact_note_id: "string?",
  artifact_bytes: "number",
};

const BRIEFING = "Two appointments today.\n\n09:00  Team check-in\n15:00  Handover to Ms Okafor (bring both keys)";

function storageOf(user) {
  const [tier_quota_bytes, addon_bytes] = [5 * MB, 0];
  const total_quota_bytes = tier_quota_bytes + addon_bytes;
  const used_bytes = Buffer.byteLength(JSON.stringify([...notesOf(user).values()]));
  const remaining_bytes = total_quota_bytes - used_bytes;
  return {
    tier: user.tier,
    tier_quota_bytes,
    addon_bytes,
    total_quota_bytes,
    used_bytes,
    remaining_bytes,
    note_ttl_days: 30,
  };
}

export default function agents({ route, users }) {
  const [tasks, runs] = [new Table("agent task"), new Table("run")];

  function create(user, fields) {
    const usual = { tool_execution: "server", notify: "workspace", priority: "medium", enabled: true };
    return tasks.add(user, { ...usual, created_at: hoursFromNow(0), updated_at: hoursFromNow(0), ...fields });
  }

  function claim(user, fields) {
    tasks.get(user, fields.task_id);
    const isSame = (run) => ["task_id", "event_id", "scheduled_for"].every((key) => run[key] === fields[key]);
    if (runs.of(user).some(isSame)) throw new HttpError(409, "this run has already been claimed");
    return runs.add(user, { ...fields, status: "running", started_at: hoursFromNow(0) });
  }

  function seed(user) {
    const prompt = "Summarize today's schedule and flag anything that needs a decision.";
    const task = create(user, { name: "Morning briefing", prompt, description: "Before the workshop opens" });
    const addRun = (hours, outcome) =>
      runs.add(user, {
        task_id: task.id,
        scheduled_for: hoursFromNow(hours),
        finished_at: hoursFromNow(hours),
        ...outcome,
      });
    addRun(-27, { status: "failed", exit_code: 1, error: "The model did not answer in time." });
    const artifact = { artifact_note_id: "demo-briefing", artifact_bytes: BRIEFING.length };
    const run = addRun(-3, { status: "succeeded", exit_code: 0, summary: "Two appointments today.", ...artifact });
    writeNote(user, run.artifact_note_id, "result", { run_id: run.id, content: BRIEFING });
  }
  seed(users.get(DEMO.email));

  const paidRoute = (line, handler) =>
    route(line, (request) => {
      requirePaid(request.user);
      return handler(request);
    });

  paidRoute("GET /v1/agent-tasks", ({ user }) => tasks.of(user));
  paidRoute("POST /v1/agent-tasks", ({ user, body }) => new Reply(201, create(user, checkBody(body, NEW_TASK))));
  paidRoute("GET /v1/agent-tasks/:id", ({ user, params }) => tasks.get(user, params.id));
  paidRoute("PATCH /v1/agent-tasks/:id", ({ user, params, body }) =>
    Object.assign(tasks.get(user, params.id), checkBody(body, CHANGES), { updated_at: hoursFromNow(0) }),
  );
  paidRoute("DELETE /v1/agent-tasks/:id", ({ user, params }) => tasks.remove(user, params.id));

  paidRoute("GET /v1/agent-runs", ({ user, query }) =>
    runs
      .of(user)
      .filter((run) => !query.task_id || run.task_id === Number(query.task_id))
      .reverse()
      .slice(0, Number(query.limit ?? 50)),
  );
  paidRoute("POST /v1/agent-runs/claim", ({ user, body }) => ({ run_id: claim(user, checkBody(body, CLAIM)).id }));
  paidRoute("POST /v1/agent-runs/:id/complete", ({ user, params, body }) => {
    const run = runs.get(user, params.id);
    if (run.status !== "running") throw new HttpError(409, "this run is already over");
    return Object.assign(run, checkBody(body, COMPLETION), { finished_at: hoursFromNow(0) });
  });
  paidRoute("POST /v1/agent-runs/:id/acknowledge", ({ user, params }) =>
    Object.assign(runs.get(user, params.id), { acknowledged_at: hoursFromNow(0) }),
  );

  paidRoute("GET /v1/agent-storage/quota", ({ user }) => storageOf(user));

  return {
    agentTasks: (email = DEMO.email) => tasks.of(users.get(email)),
    agentRuns: (email = DEMO.email) => runs.of(users.get(email)),
    addAgentTask: (fields, email = DEMO.email) => create(users.get(email), fields),
  };
}
