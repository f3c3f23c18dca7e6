// The Tasks page's command, from the page and back, for a long list against one a tenth as long.

import { randomUUID } from "node:crypto";
import { join } from "node:path";
import { launch } from "../../tests/e2e/support/app.mjs";
import { inTurns, millisecondsPerListing } from "../support.mjs";

export const title = "listing 10,000 tasks, against 1,000";
export const unit = "ms";
export const limit = { times: 12 };

function tasksFile(count) {
  const task = (_, index) => ({
    local_id: randomUUID(),
    name: `Task ${index}`,
    description: "Ask whether Friday still works.",
    priority: "medium",
    completed: index % 3 === 0,
    date: new Date(Date.UTC(2026, 0, 1 + (index % 365))).toISOString().slice(0, 10),
    updated_at: "2026-01-01T09:30:00+00:00",
  });
  return JSON.stringify(Array.from({ length: count }, task), null, 2);
}

export async function measure(t) {
  const app = await launch(t, { signedIn: true });
  const listing = (count) => () => {
    app.sandbox.write(join(app.sandbox.dataDir, "tasks", "tasks.json"), tasksFile(count));
    return app.evaluate(millisecondsPerListing, "tw_tasks_page", count, "tasks");
  };
  return inTurns(7, listing(10_000), listing(1000));
}
