import { Page } from "../tests/e2e/support/page.mjs";
import { ROOT } from "../tests/e2e/support/sandbox.mjs";

export const BARE_WINDOW = `${ROOT}build/bench/tw_bare_window`;

/** The browser's arguments for an empty page of Tidewell's size, with its profile in `profile`, as Tidewell starts it. */
export function bareBrowserArgs(profile) {
  const quiet = [
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
  ];
  return [
    `--user-data-dir=${profile}`,
    ...quiet,
    ...(process.getuid() === 0 ? ["--no-sandbox"] : []),
    "--window-size=1200,820",
    `--app=data:text/html,${encodeURIComponent("<!doctype html><body style='background: teal'>")}`,
  ];
}

/** Opens the empty window on the sandbox's display. */
export async function openBareWindow(sandbox, env) {
  const page = new Page(sandbox);
  await page.attach(BARE_WINDOW, env);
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

/** Runs in the page: times a command whose answer, or that answer's `field`, is a list of `count` items. */
export async function millisecondsPerListing(command, count, field) {
  const calls = 5;
  const start = performance.now();
  for (let call = 0; call < calls; call++) {
    const answer = await window.__TIDEWELL__.core.invoke(command);
    const { length } = field ? answer[field] : answer;
    if (length !== count) throw new Error(`${command} listed ${length} of ${count}`);
  }
  return (performance.now() - start) / calls;
}
