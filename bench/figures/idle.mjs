// The share of one core that all of Tidewell's processes use on an untouched dashboard, against the empty window's
// during the same 30 seconds.

import { setTimeout as sleep } from "node:timers/promises";
import { launch, Sandbox } from "../../tests/e2e/support/app.mjs";
import { openBareWindow, watchPeriod } from "../support.mjs";
import { Family } from "../usage.mjs";

export const title = "processor use on an idle dashboard";
export const unit = "%";
export const limit = { above: 0.5 };

const SETTLE_MS = 5000;
const WATCH_MS = 30_000;

export async function measure(t) {
  const [tidewell, bare] = [new Family(), new Family()];
  const app = await launch(t, { signedIn: true, env: tidewell.env });
  // The demo account is greeted by a notice, which would slide out in the middle of the watch.
  await app.click(".tw-toast-dismiss");
  // On a display of its own, so that neither window covers the other or takes its focus.
  const elsewhere = await Sandbox.create(t);
  await elsewhere.startDisplay();
  await openBareWindow(elsewhere, bare.env);
  await sleep(watchPeriod(SETTLE_MS));

  const [value, baseline] = await Promise.all([tidewell, bare].map(percentOfCore));
  return { value, baseline };
}

async function percentOfCore(family) {
  const before = family.processorMilliseconds();
  const watch = watchPeriod(WATCH_MS);
  await sleep(watch);
  return (100 * (family.processorMilliseconds() - before)) / watch;
}
