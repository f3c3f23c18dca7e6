import assert from "node:assert/strict";
import { test } from "node:test";
import { accountOf, firstName, salutation } from "../src/pages/dashboard/model";

test("the greeting changes at noon and at six", () => {
  assert.deepEqual([11, 12, 17, 18].map(salutation), [
    "Good morning",
    "Good afternoon",
    "Good afternoon",
    "Good evening",
  ]);
});

test("the tier is the one last fetched, else the account's, else unknown", () => {
  const answers = [
    [{ tier: "pro" }, { tier: "free" }, "free"],
    [{ tier: "pro" }, undefined, "pro"],
    [undefined, undefined, ""],
  ] as const;
  assert.deepEqual(
    answers.map(([user, tier]) => accountOf(user, tier).tier),
    answers.map(([, , expected]) => expected),
  );
});

test("the user is greeted by first name, else by e-mail address, else as a friend", () => {
  const users = [{ name: "Ada Byron", email: "ada@example.com" }, { email: "ada@example.com" }, undefined];
  assert.deepEqual(
    users.map((user) => firstName(accountOf(user).displayName)),
    ["Ada", "ada@example.com", "friend"],
  );
});
