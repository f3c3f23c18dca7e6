import { copyFileSync, readFileSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";
import { Page } from "../tests/e2e/support/page.mjs";
import { withDescendants } from "../tests/e2e/support/process.mjs";
import { ROOT } from "../tests/e2e/support/sandbox.mjs";

export const BARE_WINDOW = `${ROOT}build/bench/tw_bare_window`;

/** The colour tells a drawn page from a window that is still waiting for it. */
const TEAL_PAGE = "<!doctype html><body style='background: teal'>";

/** The first of the flags that Tidewell gives its browser. */
const OWN_FIRST = " --user-data-dir=";

/**
 * The arguments for an empty page in the browser that draws the window of `app`, which runs: the flags that Tidewell
 * gave it but its pipe, its port and its page, with the profile in `profile`.
 */
export function bareBrowserArgs(app, profile) {
  // The browser writes its command line as one string; before Tidewell's flags come those of Debian's wrapper.
  const commandLine = (pid) => readFileSync(`/proc/${pid}/cmdline`, "utf8").replace(/\0$/, "");
  const browser = withDescendants([app.process.pid])
    .map(commandLine)
    .find((line) => line.includes(OWN_FIRST));
  const flags = browser.slice(browser.indexOf(OWN_FIRST) + 1).split(" ");
  const kept = flags.filter((flag) => !/^--(user-data-dir|app|remote-debugging-[a-z]+)(=|$)/.test(flag));
  return [`--user-data-dir=${profile}`, ...kept, `--app=data:text/html,${encodeURIComponent(TEAL_PAGE)}`];
}

/** Opens the empty window on the sandbox's display. */
export async function openBareWindow(sandbox, env) {
  const page = new Page(sandbox);
  await page.attach(BARE_WINDOW, env);
  await page.waitUntil(() => Boolean(window.webkit?.messageHandlers.bare));
  return page;
}

/** Whether the figures are only tried: one round each, and watches cut short. */
let trying = false;

export function tryOnly() {
  trying = true;
}

/** `count` rounds, or one when the figures are only tried. */
export function rounds(count) {
  return trying ? 1 : count;
}

/** A watch of `milliseconds`, or at most two seconds when the figures are only tried. */
export function watchPeriod(milliseconds) {
  return trying ? Math.min(milliseconds, 2000) : milliseconds;
}

export function median(numbers) {
  return [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];
}

/** Takes turns between two measurements, so that a busy moment of the machine hits both, and gives their medians. */
export async function inTurns(count, measureValue, measureBaseline) {
  const [values, baselines] = [[], []];
  for (let round = 0; round < rounds(count); round++) {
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

/** The vault's sizes that the secrets' figures compare. */
export const VAULT_SIZES = [10_000, 1000];

/**
 * Gives `fill(count)`, which puts a vault of `count` of `VAULT_SIZES` secrets in place, each sealed under the key of
 * the vault of `app`. It was launched with the larger written in the plain form, which the vault takes only while it
 * has no key yet; the smaller is then made through the vault's commands.
 */
export async function vaultFills(app) {
  const vault = join(app.sandbox.dataDir, "secrets.json");
  const [larger, smaller] = VAULT_SIZES;
  await app.evaluate(() => window.__TIDEWELL__.core.invoke("tw_secret_list").then(() => null));
  copyFileSync(vault, `${vault}.${larger}`);
  rmSync(vault);
  await app.evaluate(async (count) => {
    for (let index = 0; index < count; index++) {
      await window.__TIDEWELL__.core.invoke("tw_secret_set", { name: `SECRET_${index}`, value: "x".repeat(40) });
    }
  }, smaller);
  copyFileSync(vault, `${vault}.${smaller}`);
  return (count) => {
    copyFileSync(`${vault}.${count}`, `${vault}.next`);
    renameSync(`${vault}.next`, vault);
  };
}

/**
 * Runs in the page: clicks `trigger`, and times until `list` has drawn its rows for a list of `count` items and the
 * window has painted them.
 */
export async function millisecondsToShow(trigger, list, count) {
  const frame = () => new Promise((painted) => requestAnimationFrame(painted));
  const start = performance.now();
  document.querySelector(trigger).click();
  while (!document.querySelector(`${list} > [aria-setsize="${count}"]`)) await frame();
  await frame();
  await frame();
  return performance.now() - start;
}

/** Times showing a list of 10,000 items against one of 1,000, on one page; `fill(count)` lays out the items. */
export function showingInTurns(app, { fill, trigger, list }) {
  const showing = (count) => async () => {
    await fill(count);
    return app.evaluate(millisecondsToShow, trigger, list, count);
  };
  return inTurns(7, showing(10_000), showing(1000));
}
