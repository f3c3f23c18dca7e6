// The Secrets page's command, from the page and back, for a full vault against one a tenth as full.

import { launch } from "../../tests/e2e/support/app.mjs";
import { writeSecrets } from "../../tests/e2e/support/long-lists.mjs";
import { inTurns, millisecondsPerListing, VAULT_SIZES, vaultFills } from "../support.mjs";

export const title = "listing 10,000 secrets, against 1,000";
export const unit = "ms";
export const limit = { times: 12 };

export async function measure(t) {
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => writeSecrets(sandbox, VAULT_SIZES[0]) });
  const fill = await vaultFills(app);
  const listing = (count) => async () => {
    fill(count);
    // The first reading opens the seal, and is not timed: later ones are given what it found.
    await app.evaluate(() => window.__TIDEWELL__.core.invoke("tw_secret_list").then(() => null));
    return app.evaluate(millisecondsPerListing, "tw_secret_list", count);
  };
  return inTurns(7, ...VAULT_SIZES.map(listing));
}
