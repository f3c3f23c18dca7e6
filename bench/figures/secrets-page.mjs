// The Secrets page, from a click on Refresh until its long list is on the screen, against a vault a tenth as full.

import { launch } from "../../tests/e2e/support/app.mjs";
import { writeSecrets } from "../../tests/e2e/support/long-lists.mjs";
import { showingInTurns, VAULT_SIZES, vaultFills } from "../support.mjs";

export const title = "Secrets page showing 10,000 secrets, against 1,000";
export const unit = "ms";
export const limit = { times: 1.5 };

export async function measure(t) {
  const app = await launch(t, { signedIn: true, prepare: (sandbox) => writeSecrets(sandbox, VAULT_SIZES[0]) });
  await app.open("terminal", { autoOpenOverlay: "secrets" });
  await app.waitFor("#sec-refresh");
  const put = await vaultFills(app);
  const fill = async (count) => {
    put(count);
    // The reading opens the seal and keeps what it found, as opening the page would: it is not timed.
    await app.evaluate(() => window.__TIDEWELL__.core.invoke("tw_secret_list").then(() => null));
  };
  return showingInTurns(app, { fill, trigger: "#sec-refresh", list: "#secrets-list .virtual-list" });
}
