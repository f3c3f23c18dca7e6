// The Tasks page, from a click on Refresh until its long list is on the screen, against a list a tenth as long.

import { launch } from "../../tests/e2e/support/app.mjs";
import { writeTasks } from "../../tests/e2e/support/long-lists.mjs";
import { showingInTurns } from "../support.mjs";

export const title = "Tasks page showing 10,000 tasks, against 1,000";
export const unit = "ms";
export const limit = { times: 1.5 };

export const REFRESH = '.tasks-page button[title="Reload from disk"]';

/** The Tasks page of the demo account once its first sync is over, which would otherwise add its tasks later. */
export async function openTasks(t) {
  const app = await launch(t, { signedIn: true });
  await app.open("tasks");
  await app.waitForText("Last sync:");
  await app.waitGone(".tw-tasks-auto-sync");
  return app;
}

export async function measure(t) {
  const app = await openTasks(t);
  return showingInTurns(app, {
    fill: (count) => writeTasks(app.sandbox, count),
    trigger: REFRESH,
    list: ".tw-tasks-list",
  });
}
