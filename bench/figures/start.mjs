// From starting the program until the sign-in page is on the screen, against the same for the empty window.

import { compareStarts } from "../starts.mjs";

export const title = "start to the sign-in page";
export const unit = "ms";
export const limit = { times: 1.25 };

export function measure(t) {
  return compareStarts(t, 11, ({ milliseconds }) => milliseconds);
}
