// The browser that draws the window on the Chromium backend lives no longer than Tidewell, however Tidewell ends.

import assert from "node:assert/strict";
import { readFileSync, readlinkSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { CHROMIUM, launch, program, Sandbox, until } from "./support/app.mjs";

const skip = !CHROMIUM && "the window is drawn by a browser only with TIDEWELL_WINDOW=chromium";

/** Measured from Tidewell's end. */
const BROWSER_END_MS = 2000;

const commandLine = (pid) => readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");

/**
 * The sandbox's processes that run a program of the browser's folder: those that name the profile folder, and the
 * helpers (a crash handler) that do not. A process that has lost its parent is found all the same.
 */
function browserProcesses(sandbox) {
  const profile = `--user-data-dir=${join(sandbox.dataDir, "webview", "chromium")}`;
  const exe = (pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`);
    } catch {
      return null; // Gone meanwhile.
    }
  };
  const alive = sandbox.processes().filter((pid) => exe(pid) !== null);
  const browser = alive.find((pid) => commandLine(pid).includes(profile));
  if (browser === undefined) return [];
  const folder = dirname(exe(browser));
  return alive.filter((pid) => dirname(exe(pid) ?? "") === folder);
}

const ENDINGS = {
  "closing the window": (app) => app.close(),
  SIGTERM: (app) => app.process.kill("SIGTERM"),
  SIGKILL: (app) => app.process.kill("SIGKILL"),
};

for (const [ending, end] of Object.entries(ENDINGS)) {
  test(`${ending} ends every process of the browser`, { skip }, async (t) => {
    const app = await launch(t);
    const started = browserProcesses(app.sandbox);
    assert.ok(started.length > 1, `the browser and its helpers: ${started}`);

    await end(app);
    await app.process.exited();
    const left = () => browserProcesses(app.sandbox);
    await until(() => left().length === 0, "the browser to end", BROWSER_END_MS).catch((error) => {
      throw new Error(
        `${error.message}\n${left()
          .map((pid) => commandLine(pid).join(" "))
          .join("\n")}`,
      );
    });
  });
}

test("without a browser the program says what to install, and fails after its exit steps", { skip }, async (t) => {
  const sandbox = await Sandbox.create(t);
  await sandbox.startDisplay();
  const { status, stderr } = await sandbox.run(program("Tidewell"), [], {
    env: { TIDEWELL_WINDOW: "chromium", TIDEWELL_BROWSER: join(sandbox.home, "no-such-browser") },
  });
  assert.notEqual(status, 0);
  assert.match(stderr, /\[tidewell\] no browser found: .*chromium/i);
  assert.match(stderr, /\[tidewell\] exit — /);
});
