import assert from "node:assert/strict";
import { test } from "node:test";
import { Scope } from "../src/core/scope";

const pause = (milliseconds = 0) => new Promise((resolve) => setTimeout(resolve, milliseconds));

test("closing runs each clean-up once, newest first, children included, even past one that throws", () => {
  console.error = () => {};
  const steps: string[] = [];
  const scope = new Scope();
  scope.onClose(() => steps.push("first"));
  scope.onClose(() => steps.push("early"))();
  scope.child().onClose(() => steps.push("child"));
  scope.onClose(() => {
    throw new Error("broken");
  });
  scope.close();
  scope.close();
  scope.onClose(() => steps.push("late"));
  assert.deepEqual(steps, ["early", "child", "first", "late"]);
  assert.ok(scope.child().closed);
});

test("timers, listeners and answers end with their scope", async () => {
  const seen: unknown[] = [];
  const note = (value?: unknown) => seen.push(value);
  const scope = new Scope();
  const target = new EventTarget();
  scope.setTimeout(note, 1);
  scope.setInterval(note, 1);
  scope.on(target, "ping", note);
  scope.guard(Promise.resolve("answer")).then(note);
  scope.guard(Promise.reject("failure")).catch(note);

  scope.close();
  target.dispatchEvent(new Event("ping"));
  await pause(5);
  assert.deepEqual(seen, []);
});

test("of overlapping loads only the one started last answers", async () => {
  const seen: string[] = [];
  const latest = new Scope().latest();
  const slow = pause().then(() => "old");
  latest(slow).then((answer) => seen.push(answer));
  latest(Promise.resolve("new")).then((answer) => seen.push(answer));
  await slow.then(() => pause());
  assert.deepEqual(seen, ["new"]);
});
