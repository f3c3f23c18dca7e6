// The memory of all of Tidewell's processes at the sign-in page, against that of the empty window's.

import { setTimeout as sleep } from "node:timers/promises";
import { compareStarts } from "../starts.mjs";

export const title = "memory at the sign-in page, all processes";
export const unit = "MiB";
export const limit = { times: 1.25 };

const SETTLE_MS = 1500;

export const ROUNDS = 3;

export async function settledMemory({ family }) {
  await sleep(SETTLE_MS);
  return family.mebibytes();
}

export function measure(t) {
  return compareStarts(t, ROUNDS, settledMemory);
}
