import assert from "node:assert/strict";
import { test } from "node:test";
import { type AgentRun, hasEnded, runStatus, storageSize } from "../src/pages/agents/model";

test("a run is labelled by its status, unless its worker has already finished", () => {
  const label = (id: number, status: string) =>
    runStatus({ id, status } as AgentRun, { runs: [], pending_local: [1], not_reported: [3] }).label;
  assert.deepEqual(
    [label(1, "running"), label(2, "running"), label(2, "timeout"), label(2, ""), label(3, "running")],
    ["Finishing…", "Running", "timeout", "Pending", "Finished here, not reported"],
  );
});

test("storage sizes have a decimal only below ten", () => {
  assert.deepEqual([0, 5, 1536, 15360, 2 ** 50].map(storageSize), ["0 B", "5 B", "1.5 KB", "15 KB", "1024 TB"]);
});

test("following a run ends once it has a status past running", () => {
  const ended = (status: string) =>
    hasEnded(7, { runs: [{ id: 7, status } as AgentRun], pending_local: [], not_reported: [] });
  assert.deepEqual(["", "pending", "running", "succeeded", "timeout"].map(ended), [false, false, false, true, true]);
  assert.equal(
    hasEnded(8, { runs: [{ id: 7, status: "failed" } as AgentRun], pending_local: [], not_reported: [] }),
    false,
  );
});
