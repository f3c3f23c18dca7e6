// The browser that draws the window on the Chromium backend lives no longer than Tidewell, however Tidewell ends.

import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { CHROMIUM, launch, until } from "./support/app.mjs";
import { withDescendants } from "./support/process.mjs";

const skip = !CHROMIUM && "the window is drawn by a browser only with TIDEWELL_WINDOW=chromium";

/** Measured from Tidewell's end. */
const BROWSER_END_MS = 2000;

/** What `/proc` tells of a process, or null once it has gone. */
function processInfo(pid) {
  try {
    // The start time tells the process from a later one that has been given its id.
    const started = readFileSync(`/proc/${pid}/stat`, "latin1").split(") ").at(-1).split(" ")[19];
    // The browser's helpers rewrite theirs as one string, with spaces.
    const command = readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ");
    return { pid, started, exe: readlinkSync(`/proc/${pid}/exe`), command };
  } catch {
    return null;
  }
}

/**
 * The browser's processes: those that run a program of the browser's folder and name the profile folder, belong to the
 * sandbox, or descend from Tidewell or either of these. So a process that has lost its parent is found, and so is a
 * crash handler, which names no profile. The browser writes its processes' titles over their environment, so the
 * sandbox's mark alone would miss most of them.
 */
function browserProcesses(app) {
  const profile = ` --user-data-dir=${join(app.sandbox.dataDir, "webview", "chromium")} `;
  const all = readdirSync("/proc").map(Number).filter(Boolean).map(processInfo).filter(Boolean);
  const naming = all.filter(({ command }) => command.includes(profile));
  if (naming.length === 0) return [];
  const folder = dirname(naming[0].exe);
  const family = new Set(
    withDescendants([app.process.pid, ...naming.map(({ pid }) => pid), ...app.sandbox.processes()]),
  );
  return all.filter(({ pid, exe }) => family.has(pid) && dirname(exe) === folder);
}

/** Those of `processes` that still run. */
const running = (processes) => processes.filter(({ pid, started }) => processInfo(pid)?.started === started);

const ENDINGS = {
  "closing the window": (app) => app.close(),
  SIGTERM: (app) => app.process.kill("SIGTERM"),
  SIGKILL: (app) => app.process.kill("SIGKILL"),
};

for (const [ending, end] of Object.entries(ENDINGS)) {
  test(`${ending} ends every process of the browser`, { skip }, async (t) => {
    const app = await launch(t);
    const started = browserProcesses(app);
    assert.ok(
      started.some(({ command }) => command.includes(" --type=renderer ")),
      "a page's process",
    );

    await end(app);
    await app.process.exited();
    const left = () => [...running(started), ...browserProcesses(app)];
    await until(() => left().length === 0, "the browser to end", BROWSER_END_MS).catch((error) => {
      const named = left().map(({ pid, command }) => `${pid} ${command}`);
      throw new Error(`${error.message}:\n${named.join("\n")}`);
    });
  });
}
