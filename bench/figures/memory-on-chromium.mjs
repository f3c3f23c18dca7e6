// As `memory`, on the Chromium backend, against the same browser showing an empty page of the same size.

import { compareStarts } from "../starts.mjs";
import { ROUNDS, settledMemory } from "./memory.mjs";

export const title = "memory at the sign-in page, on Chromium";
export const unit = "MiB";
export const limit = { times: 1.25 };

export function measure(t) {
  return compareStarts(t, ROUNDS, settledMemory, "chromium");
}
