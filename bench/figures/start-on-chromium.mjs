// As `start`, on the Chromium backend, against the same browser showing an empty page of the same size.

import { compareStarts } from "../starts.mjs";
import { ROUNDS, startTime } from "./start.mjs";

export const title = "start to the sign-in page, on Chromium";
export const unit = "ms";
export const limit = { times: 1.25 };

export function measure(t) {
  return compareStarts(t, ROUNDS, startTime, "chromium");
}
