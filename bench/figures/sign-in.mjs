// From submitting the form until the dashboard is drawn with the account's data. Each round is a new user's first
// sign-in, so none gains from what an earlier one loaded.

import { DEMO, launch } from "../../tests/e2e/support/app.mjs";
import { median, rounds } from "../support.mjs";

export const title = "sign-in to dashboard";
export const unit = "ms";
export const limit = { fixed: 500 };

const ROUNDS = 5;

/** Runs in the page. */
async function millisecondsToDashboard() {
  const frame = () => new Promise(requestAnimationFrame);
  const start = performance.now();
  document.querySelector("#login-submit").click();
  while (!document.querySelector(".tw-greeting")) await frame();
  await frame();
  return performance.now() - start;
}

export async function measure(t) {
  const times = [];
  for (let round = 0; round < rounds(ROUNDS); round++) {
    const app = await launch(t);
    await app.choose("#login-email", DEMO.email);
    await app.choose("#login-password", DEMO.password);
    times.push(await app.evaluate(millisecondsToDashboard));
    await app.close();
  }
  return { value: median(times) };
}
