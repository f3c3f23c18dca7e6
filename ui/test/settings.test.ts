import assert from "node:assert/strict";
import { test } from "node:test";
import { buildVerdict, memoryFileTime } from "../src/pages/settings/model";

test("a memory file's time is shown in UTC, unless it is no time", () => {
  const shown = ["2025-01-05T15:04:00Z", "soon", null].map((time) => memoryFileTime(time).replace(/\s/g, " "));
  assert.deepEqual(shown, ["Jan 5, 2025, 03:04 PM UTC", "soon", "—"]);
});

test("a Windows build is judged by its number", () => {
  assert.deepEqual(
    [26100, 26099, 22000, 21999].map((build) => buildVerdict(build).text),
    ["Voice Clarity supported", "Older Windows 11", "Older Windows 11", "Windows 10 (consider upgrading)"],
  );
});
