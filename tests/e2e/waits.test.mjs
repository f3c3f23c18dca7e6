// The waits of the end-to-end tests themselves: whatever the window does, a wait ends and says what it waited for.

import assert from "node:assert/strict";
import { test } from "node:test";
import { Hopeless, until } from "./support/wait.mjs";

test("a wait gives up and names what it waited for, also when its last try never returns", async () => {
  const never = () => new Promise(() => {});
  await assert.rejects(until(never, "the window", 100), {
    message: "gave up waiting for the window: its last try has not returned",
  });
  await assert.rejects(
    until(() => Promise.reject(new Error("no such element")), "the pill", 100),
    {
      message: "gave up waiting for the pill: no such element",
    },
  );
  await assert.rejects(
    until(() => {
      throw new Hopeless("the program ended");
    }, "the pill"),
    Hopeless,
  );
  let tries = 0;
  assert.equal(await until(() => ++tries === 3 && "found", "the third try", 10_000), "found");
});
