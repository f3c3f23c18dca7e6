import { Page } from "../tests/e2e/support/page.mjs";
import { ROOT } from "../tests/e2e/support/sandbox.mjs";

export const BARE_WINDOW = `${ROOT}build/bench/tw_bare_window`;

/** Opens the empty window on the sandbox's display. */
export async function openBareWindow(sandbox) {
  const page = new Page(sandbox);
  await page.attach(BARE_WINDOW);
  await page.waitUntil(() => Boolean(window.webkit?.messageHandlers.bare));
  return page;
}

export function median(numbers) {
  return [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];
}

/** Takes turns between two measurements, so that a busy moment of the machine hits both, and gives their medians. */
export async function inTurns(rounds, measureValue, measureBaseline) {
  const [values, baselines] = [[], []];
  for (let round = 0; round < rounds; round++) {
    values.push(await measureValue());
    baselines.push(await measureBaseline());
  }
  return { value: median(values), baseline: median(baselines) };
}
