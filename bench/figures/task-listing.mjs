// The Tasks page's command, from the page and back, for a long list against one a tenth as long.

import { launch } from "../../tests/e2e/support/app.mjs";
import { writeTasks } from "../../tests/e2e/support/long-lists.mjs";
import { inTurns, millisecondsPerListing } from "../support.mjs";

export const title = "listing 10,000 tasks, against 1,000";
export const unit = "ms";
export const limit = { times: 12 };

export async function measure(t) {
  const app = await launch(t, { signedIn: true });
  const listing = (count) => () => {
    writeTasks(app.sandbox, count);
    return app.evaluate(millisecondsPerListing, "tw_tasks_page", count, "tasks");
  };
  return inTurns(7, listing(10_000), listing(1000));
}
