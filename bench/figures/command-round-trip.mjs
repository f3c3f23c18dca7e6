// A command that answers nothing, from the page and back, against a bare script message and its reply.

import { launch } from "../../tests/e2e/support/app.mjs";
import { inTurns, openBareWindow } from "../support.mjs";

export const title = "command round trip";
export const unit = "µs";
export const limit = { times: 2 };

/** Runs in the page. */
async function microsecondsPerCall(bare) {
  const calls = 1000;
  const call = bare
    ? () => window.webkit.messageHandlers.bare.postMessage("")
    : () => window.__TIDEWELL__.core.invoke("event.unlisten", { event: "none" });
  const start = performance.now();
  for (let count = 0; count < calls; count++) await call();
  return ((performance.now() - start) * 1000) / calls;
}

export async function measure(t) {
  const app = await launch(t);
  const bare = await openBareWindow(app.sandbox);
  return inTurns(
    15,
    () => app.evaluate(microsecondsPerCall, false),
    () => bare.evaluate(microsecondsPerCall, true),
  );
}
