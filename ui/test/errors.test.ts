import assert from "node:assert/strict";
import { test } from "node:test";
import { errorText, formatErrorForUser, handleAuthError, isAuthError } from "../src/core/errors";

test("any value that a command fails with has a readable text", () => {
  const cases: [unknown, string][] = [
    ["plain", "plain"],
    [new Error("thrown"), "thrown"],
    [{ code: "paid_tier_required", message: "Upgrade first", tier: "free" }, "Upgrade first"],
    [{ code: "odd" }, '{"code":"odd"}'],
    [null, "null"],
  ];
  for (const [error, text] of cases) assert.equal(errorText(error), text);
});

test("only the known phrases mean an expired sign-in", () => {
  for (const error of ["Not logged in", "/v1/auth/me: status code 401", { message: "NIMBRA_AUTH_REJECTED: /x" }]) {
    assert.ok(isAuthError(error), errorText(error));
  }
  for (const error of ["HTTP 401", "status code 500", "", null, undefined]) assert.ok(!isAuthError(error), `${error}`);
});

test("the sign-in callback runs for sign-in errors only, and cannot break its caller", () => {
  let calls = 0;
  const callback = () => {
    calls++;
    throw new Error("broken");
  };
  assert.equal(handleAuthError("error sending request", callback), false);
  assert.equal(handleAuthError("not logged in", callback), true);
  assert.equal(calls, 1);
});

test("an error is logged under its tag and worded for the user", () => {
  const lines: unknown[][] = [];
  console.error = (...parts) => lines.push(parts);
  assert.match(formatErrorForUser("Command fetch not allowed by ACL").userMsg, /missing the required permissions/);
  assert.match(formatErrorForUser("Timeout", { page: "tasks", op: "sync" }).userMsg, /^Network error/);
  assert.match(formatErrorForUser("disk full").userMsg, /^Something went wrong/);
  assert.deepEqual(lines.slice(1), [
    ["[tasks.sync]", "Timeout", ""],
    ["[?.?]", "disk full", ""],
  ]);
});
