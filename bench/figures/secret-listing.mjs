// The Secrets page's command, from the page and back, for a full vault against one a tenth as full.

import { join } from "node:path";
import { launch } from "../../tests/e2e/support/app.mjs";
import { inTurns, millisecondsPerListing } from "../support.mjs";

export const title = "listing 10,000 secrets, against 1,000";
export const unit = "ms";
export const limit = { times: 12 };

function plainVault(count) {
  const secret = (_, index) => ({ name: `SECRET_${index}`, value: "x".repeat(40), created_at: "epoch:1767225600" });
  return JSON.stringify(Array.from({ length: count }, secret));
}

export async function measure(t) {
  const app = await launch(t, { signedIn: true });
  const listing = (count) => async () => {
    app.sandbox.write(join(app.sandbox.dataDir, "secrets.json"), plainVault(count));
    // The first reading seals the file, and is not timed.
    await app.evaluate(() => window.__TIDEWELL__.core.invoke("tw_secret_list").then(() => null));
    return app.evaluate(millisecondsPerListing, "tw_secret_list", count);
  };
  return inTurns(7, listing(10_000), listing(1000));
}
