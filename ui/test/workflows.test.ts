import assert from "node:assert/strict";
import { test } from "node:test";
import { type Chunk, WorkflowRun } from "../src/core/workflow-run";
import { receiptOf, recipesOf, relativeAge } from "../src/pages/workflows/model";

const chunk = (seq: number, stream: Chunk["stream"] = "stdout"): Chunk => ({ seq, stream, data: "" });

test("events and polls together give each chunk once and in order", () => {
  const run = new WorkflowRun("id");
  for (const seq of [1, 3]) run.takeEvent(chunk(seq));
  run.takePoll({ chunks: [chunk(1), chunk(2), chunk(3)], status: "running", finished: false });
  for (const seq of [2, 4]) run.takeEvent(chunk(seq));
  // The application keeps only the newest chunks, so a poll may skip some.
  run.takePoll({ chunks: [chunk(9)], status: "complete", finished: true });
  assert.deepEqual(
    run.chunks.map(({ seq }) => seq),
    [1, 2, 3, 4, 9],
  );
});

test("a receipt counts output lines, and unusual ones among them", () => {
  assert.deepEqual(receiptOf("complete", [chunk(1), chunk(2, "stderr"), chunk(3, "system")]), {
    takeaway: "Finished, but 1 line looked unusual — worth a quick look.",
    lines: 2,
    unusual: 1,
  });
});

test("an age is given in its largest whole unit", () => {
  const now = 10 ** 12;
  const ages = [59, 60, 3600, 86_400 * 7 - 1, 86_400 * 15].map((seconds) => relativeAge(now - seconds * 1000, now));
  assert.deepEqual([...ages, relativeAge(undefined)], ["just now", "1m ago", "1h ago", "6d ago", "2w ago", "unknown"]);
});

test("a damaged recipe store keeps its sound recipes", () => {
  assert.deepEqual([[1], { a: null, b: { goal: "g" } }].map(recipesOf), [{}, { b: { goal: "g" } }]);
});
