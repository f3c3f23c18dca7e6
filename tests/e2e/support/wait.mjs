import { setTimeout as sleep } from "node:timers/promises";

/** Generous, because only a failing test ever sits it out. */
const PATIENCE_MS = 30_000;

/** Thrown by a probe to end the wait at once. */
export class Hopeless extends Error {}

/** Repeats `probe` until it returns something truthy, and returns that. A probe that throws is repeated too. */
export async function until(probe, what = String(probe), timeoutMs = PATIENCE_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let cause;
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      if (error instanceof Hopeless) throw error;
      cause = error;
    }
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}${cause ? `: ${cause.message}` : ""}`);
    await sleep(25);
  }
}
