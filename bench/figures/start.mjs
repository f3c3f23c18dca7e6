// From starting the program until the sign-in page is on the screen, against the same for the empty window.

import { compareStarts } from "../starts.mjs";

export const title = "start to the sign-in page";
export const unit = "ms";
export const limit = { times: 1.25 };

// A start varies by a tenth from one round to the next on a busy machine, and either program's median of 11 rounds
// by some 5 %; with 21 the figure of one run strays about a fifth less.
export const ROUNDS = 21;

export const startTime = ({ milliseconds }) => milliseconds;

export function measure(t) {
  return compareStarts(t, ROUNDS, startTime);
}
