import assert from "node:assert/strict";
import { test } from "node:test";
import { type Task, taskLines } from "../src/pages/tasks/model";

test("the list heads each day, in calendar order, and counts only the tasks", () => {
  const task = (name: string, date: string) => ({ name, date }) as Task;
  const lines = taskLines({
    "2026-03-06": [task("b", "2026-03-06"), task("c", "2026-03-06")],
    "2026-03-05": [task("a", "2026-03-05")],
  });
  const shown = lines.map((line) => ("date" in line ? line.date : `${line.position} ${line.task.name}`));
  assert.deepEqual(shown, ["2026-03-05", "1 a", "2026-03-06", "2 b", "3 c"]);
});
