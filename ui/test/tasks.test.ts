import assert from "node:assert/strict";
import { test } from "node:test";
import { dateHeading, positionNear, type Task, taskLines } from "../src/pages/tasks/model";
import { inZone } from "./zones";

test("the list heads each day, in calendar order, and counts only the tasks, also those still to come", () => {
  const task = (name: string, date: string) => ({ name, date }) as Task;
  const lines = taskLines({ "2026-03-06": 3, "2026-03-05": 1 }, [
    task("a", "2026-03-05"),
    task("b", "2026-03-06"),
    undefined,
    task("d", "2026-03-06"),
  ]);
  const shown = lines.map((line) => ("date" in line ? line.date : `${line.position} ${line.task?.name ?? "…"}`));
  assert.deepEqual(shown, ["2026-03-05", "1 a", "2026-03-06", "2 b", "3 …", "4 d"]);
  // A heading at either end of the lines in view stands for the task next to it within them.
  assert.deepEqual(
    [positionNear(lines, 2, 1), positionNear(lines, 2, -1), positionNear(lines, 0, -1)],
    [2, 1, undefined],
  );
});

test("a date is headed by its own weekday, also where its local midnight was skipped and below the year 100", () => {
  const dates = ["2011-12-30", "2011-12-31", "2018-11-04", "0099-05-01", "0001-01-01", "someday"];
  for (const zone of ["Pacific/Apia", "America/Sao_Paulo", "Pacific/Kiritimati"]) {
    assert.deepEqual(
      inZone(zone, () => dates.map(dateHeading)),
      [
        "Friday · 2011-12-30",
        "Saturday · 2011-12-31",
        "Sunday · 2018-11-04",
        "Friday · 0099-05-01",
        "Monday · 0001-01-01",
        "someday",
      ],
      zone,
    );
  }
});
