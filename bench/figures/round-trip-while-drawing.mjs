// A command that answers nothing, from the page and back, while the Tasks page loads and draws 10,000 tasks, against
// the same when the page is idle.

import { writeTasks } from "../../tests/e2e/support/long-lists.mjs";
import { inTurns } from "../support.mjs";
import { openTasks, REFRESH } from "./tasks-page.mjs";

export const title = "command round trip while 10,000 tasks draw";
export const unit = "µs";
export const limit = { times: 2 };

/** Runs in the page: 1,000 calls at least, and when `refresh` is given, as many as it takes to draw `count` tasks. */
async function microsecondsPerCall(refresh, count) {
  const drawn = () => document.querySelector(`.tw-tasks-list > [aria-setsize="${count}"]`);
  const start = performance.now();
  if (refresh) document.querySelector(refresh).click();
  let calls = 0;
  while (calls < 1000 || (refresh && !drawn())) {
    await window.__TIDEWELL__.core.invoke("event.unlisten", { event: "none" });
    calls++;
  }
  return ((performance.now() - start) * 1000) / calls;
}

export async function measure(t) {
  const app = await openTasks(t);
  // One task more or less each time, so that the list the page draws is a new one.
  let count = 10_000;
  const drawing = () => {
    count = count === 10_000 ? 10_001 : 10_000;
    writeTasks(app.sandbox, count);
    return app.evaluate(microsecondsPerCall, REFRESH, count);
  };
  return inTurns(15, drawing, () => app.evaluate(microsecondsPerCall, null, count));
}
