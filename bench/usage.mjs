// What a program costs, together with all the processes that it started.

import { randomUUID } from "node:crypto";
import { readFileSync } from "node:fs";
import { killProcessesWith, processesWith, withDescendants } from "../tests/e2e/support/process.mjs";

/** Linux counts processor time in hundredths of a second. */
const TICK_MS = 10;

/**
 * A program that is started with `env`, and its descendants, which inherit it. Those that write over their environment,
 * as a browser's do, are found as descendants of the program.
 */
export class Family {
  env = { TIDEWELL_BENCH_FAMILY: randomUUID() };
  #marker = Object.entries(this.env)[0].join("=");
  #roots = [];

  /** Counts `pid`, the program that was started, and its descendants. */
  adopt(pid) {
    this.#roots.push(pid);
  }

  /** A page of memory that several processes share is divided among them, and so counts once. */
  mebibytes() {
    return this.#sum("smaps_rollup", (text) => Number(text.match(/^Pss:\s+(\d+)/m)[1])) / 1024;
  }

  /** User and system time so far, with that of the children that have ended. */
  processorMilliseconds() {
    const ticks = (text) => text.split(") ").at(-1).split(" ").slice(11, 15).map(Number);
    return this.#sum("stat", (text) => total(ticks(text))) * TICK_MS;
  }

  kill() {
    return killProcessesWith(this.#marker, this.#roots);
  }

  #sum(file, amountIn) {
    const members = withDescendants([...this.#roots, ...processesWith(this.#marker)]);
    if (members.length === 0) throw new Error("the program that was to be measured has ended");
    const texts = members.map((pid) => readIfAlive(`/proc/${pid}/${file}`)).filter((text) => text !== null);
    return total(texts.map(amountIn));
  }
}

/** Null for a process that has ended since it was listed, or that has not been reaped yet. */
function readIfAlive(file) {
  try {
    return readFileSync(file, "latin1");
  } catch (error) {
    if (error.code === "ENOENT" || error.code === "ESRCH") return null;
    throw error;
  }
}

function total(numbers) {
  return numbers.reduce((sum, number) => sum + number, 0);
}
