// Starts Tidewell and the empty window as a user would, without automation, and watches the screen for their pages.

import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { App, Sandbox } from "../tests/e2e/support/app.mjs";
import { watchDisplay } from "../tests/e2e/support/screen.mjs";
import { until } from "../tests/e2e/support/wait.mjs";
import { BARE_WINDOW, bareBrowserArgs, inTurns } from "./support.mjs";
import { Family } from "./usage.mjs";

const LOOK_PERIOD_MS = 2;
const PATIENCE_MS = 30_000;

/**
 * For each backend, the empty page that Tidewell's start is held against, given Tidewell's window `app`: its program,
 * and a point of the page with its colour. The browser draws a bar above its page.
 */
const BASELINES = {
  webkit: () => ({ file: BARE_WINDOW, args: [], page: { x: 100, y: 100, colour: 0x008080 } }),
  chromium: (app) => ({
    file: "chromium",
    args: bareBrowserArgs(app, join(app.sandbox.home, "bare-browser")),
    page: { x: 300, y: 300, colour: 0x008080 },
  }),
};

/** Runs in the page: a point of the sign-in button beside its label, and its colour. */
function signInButton() {
  const button = document.querySelector("#login-submit");
  const { left, top, height } = button.getBoundingClientRect();
  const [red, green, blue] = getComputedStyle(button).backgroundColor.match(/\d+/g).map(Number);
  // What the window has around its page, a browser's bar above it, and borders at the sides and the foot.
  const border = (outerWidth - innerWidth) / 2;
  return {
    x: Math.round(screenX + border + left + 20),
    y: Math.round(screenY + outerHeight - innerHeight - border + top + height / 2),
    colour: (red << 16) | (green << 8) | blue,
  };
}

/**
 * Starts Tidewell on the `window` backend and its empty page in turns, one at a time, and gives the medians of
 * `read({ milliseconds, family })`, which is called as soon as the sign-in page, or the empty page, is on the screen.
 */
export async function compareStarts(t, rounds, read, window = "webkit") {
  const sandbox = await Sandbox.create(t);
  sandbox.setColorScheme("light");
  const [colourAt] = await Promise.all([watchDisplay(t, sandbox), sandbox.startKeyring()]);
  const shows = (point) => colourAt(point) === point.colour;

  const env = { TIDEWELL_WINDOW: window };
  const app = new App(sandbox, env);
  await app.start();
  const signInPage = await app.waitUntil(signInButton);
  const bare = BASELINES[window](app);
  await app.close();

  const start =
    ({ file, args, page }) =>
    async () => {
      await until(() => !shows(page), "the last window to go");
      const family = new Family();
      const began = performance.now();
      const started = sandbox.start(file, args, { env: { ...env, ...family.env } });
      family.adopt(started.pid);
      while (!shows(page)) {
        if (performance.now() - began > PATIENCE_MS) throw new Error(`${file} showed no page:\n${started.stderr}`);
        await sleep(LOOK_PERIOD_MS);
      }
      const figure = await read({ milliseconds: performance.now() - began, family });
      await family.kill();
      return figure;
    };
  const baseline = start(bare);
  await baseline(); // So that the empty page's profile, like Tidewell's, is not new.
  return inTurns(rounds, start({ file: app.executable, args: [], page: signInPage }), baseline);
}
