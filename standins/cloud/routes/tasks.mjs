// The personal task list.

import { checkBody } from "../http.mjs";
import { hoursFromNow, requirePaid, Table } from "../store.mjs";
import { DEMO } from "../users.mjs";

const TASK = {
  name: "string",
  description: "string",
  priority: "string",
  completed: "boolean",
  date: "string",
  source: "string",
};

const dayFromNow = (days) => new Date(hoursFromNow(24 * days)).toLocaleDateString("sv");

const demoTasks = () => ({
  "demo-invoice": { name: "Send the invoice to Harbour Motors", completed: true, date: dayFromNow(-1) },
  "demo-call": {
    name: "Call Ines about the brake parts",
    description: "Ask whether Friday still works.",
    priority: "high",
  },
  "demo-plan": { name: "Plan next week's shifts", priority: "low", date: dayFromNow(2) },
});

export default function tasks({ route, users }) {
  const table = new Table("task");

  function put(user, local_id, fields) {
    const usual = { description: "", priority: "medium", completed: false, date: dayFromNow(0), source: "chat" };
    const task =
      table.of(user).find((one) => one.local_id === local_id) ??
      table.add(user, { local_id, ...usual, created_at: hoursFromNow(0) });
    return Object.assign(task, { updated_at: hoursFromNow(0) }, fields);
  }

  for (const [id, fields] of Object.entries(demoTasks())) put(DEMO, id, fields);

  route("GET /v1/tasks", ({ user }) => table.of(user));
  route("PUT /v1/tasks/:id", ({ user, params, body }) => {
    requirePaid(user);
    return put(user, params.id, checkBody(body, TASK));
  });

  return {
    tasks: (email = DEMO.email) => table.of(users.get(email)),
    /** Adds or changes a task, as the assistant in chat would. */
    putTask: (localId, fields, email = DEMO.email) => put(users.get(email), localId, fields),
  };
}
