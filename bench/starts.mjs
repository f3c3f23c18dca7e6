// Starts Tidewell and the empty window as a user would, without WebDriver, and watches the screen for their pages.

import { setTimeout as sleep } from "node:timers/promises";
import { App, Sandbox } from "../tests/e2e/support/app.mjs";
import { watchDisplay } from "../tests/e2e/support/screen.mjs";
import { until } from "../tests/e2e/support/wait.mjs";
import { BARE_WINDOW, inTurns } from "./support.mjs";
import { Family } from "./usage.mjs";

const LOOK_PERIOD_MS = 2;
const PATIENCE_MS = 30_000;

/** A point of the empty window's page, and its colour. */
const BARE_PAGE = { x: 100, y: 100, colour: 0x008080 };

/** Runs in the page: a point of the sign-in button beside its label, and its colour. */
function signInButton() {
  const button = document.querySelector("#login-submit");
  const { left, top, height } = button.getBoundingClientRect();
  const [red, green, blue] = getComputedStyle(button).backgroundColor.match(/\d+/g).map(Number);
  return {
    x: Math.round(screenX + left + 20),
    y: Math.round(screenY + top + height / 2),
    colour: (red << 16) | (green << 8) | blue,
  };
}

/**
 * Starts the two programs in turns, one at a time, and gives the medians of `read({ milliseconds, family })`, which is
 * called as soon as the sign-in page, or the empty page, is on the screen.
 */
export async function compareStarts(t, rounds, read) {
  const sandbox = await Sandbox.create(t);
  sandbox.setColorScheme("light");
  const [colourAt] = await Promise.all([watchDisplay(t, sandbox), sandbox.startKeyring()]);
  const shows = (point) => colourAt(point) === point.colour;

  const app = new App(sandbox);
  await app.start();
  const signInPage = await app.waitUntil(signInButton);
  await app.close();

  const start = (file, page) => async () => {
    await until(() => !shows(page), "the last window to go");
    const family = new Family();
    const began = performance.now();
    const started = sandbox.start(file, [], { env: family.env });
    while (!shows(page)) {
      if (performance.now() - began > PATIENCE_MS) throw new Error(`${file} showed no page:\n${started.stderr}`);
      await sleep(LOOK_PERIOD_MS);
    }
    const figure = await read({ milliseconds: performance.now() - began, family });
    await family.kill();
    return figure;
  };
  return inTurns(rounds, start(app.executable, signInPage), start(BARE_WINDOW, BARE_PAGE));
}
