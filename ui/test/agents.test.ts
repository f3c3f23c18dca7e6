import assert from "node:assert/strict";
import { test } from "node:test";
import { type AgentRun, runStatus, storageSize } from "../src/pages/agents/model";

test("a run is labelled by its status, unless its worker has already finished", () => {
  const label = (id: number, status: string) =>
    runStatus({ id, status } as AgentRun, { runs: [], pending_local: [1] }).label;
  assert.deepEqual(
    [label(1, "running"), label(2, "running"), label(2, "timeout"), label(2, "")],
    ["Finishing…", "Running", "timeout", "Pending"],
  );
});

test("storage sizes have a decimal only below ten", () => {
  assert.deepEqual([0, 5, 1536, 15360, 2 ** 50].map(storageSize), ["0 B", "5 B", "1.5 KB", "15 KB", "1024 TB"]);
});
