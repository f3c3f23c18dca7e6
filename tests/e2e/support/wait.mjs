import { setTimeout as sleep } from "node:timers/promises";

/** Generous, because only a failing test ever sits it out. */
const PATIENCE_MS = 30_000;

/** Thrown by a probe to end the wait at once. */
export class Hopeless extends Error {}

const UNSETTLED = Symbol("unsettled");

/** Settles as `promise` does, or with `otherwise` once `ms` have passed. */
export async function within(promise, ms, otherwise = UNSETTLED) {
  let timer;
  const expired = new Promise((resolve) => {
    timer = setTimeout(resolve, Math.max(ms, 0), otherwise);
  });
  try {
    return await Promise.race([promise, expired]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Repeats `probe` until it returns something truthy, and returns that. A probe that throws is repeated too. A probe
 * that never settles (a window that no longer answers) fails the wait too, once it has had as long again: a wait never
 * lasts much beyond its time, and always says what it waited for.
 */
export async function until(probe, what = String(probe), timeoutMs = PATIENCE_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const attempt = Promise.resolve()
      .then(probe)
      .then(
        (value) => ({ value }),
        (error) => ({ error }),
      );
    const outcome = await within(attempt, deadline + timeoutMs - Date.now());
    if (outcome === UNSETTLED) throw new Error(`gave up waiting for ${what}: its last try has not returned`);
    const { value, error } = outcome;
    if (error instanceof Hopeless) throw error;
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}${error ? `: ${error.message}` : ""}`);
    await sleep(25);
  }
}
