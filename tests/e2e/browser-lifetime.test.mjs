// The browser that draws the window on the Chromium backend lives no longer than Tidewell, however Tidewell ends.

import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { CHROMIUM, launch, program, Sandbox, until } from "./support/app.mjs";
import { activePortFile, attachDevTools } from "./support/devtools.mjs";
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

/** The browser's own process, which started all its others. */
const mainProcess = (app) => browserProcesses(app).find(({ command }) => !command.includes(" --type="));

test("a browser that dies opens the window again once, and the second death ends Tidewell with an error", {
  skip,
}, async (t) => {
  const app = await launch(t);
  const reopened = "the browser has ended unexpectedly (exit code 137); the window opens again";
  for (const time of ["first", "second"]) {
    const browser = mainProcess(app);
    const started = browserProcesses(app);
    rmSync(activePortFile(app.sandbox), { force: true });
    process.kill(browser.pid, "SIGKILL");
    if (time === "second") break;
    app.window = await attachDevTools(app.sandbox, app.process);
    await app.booted();
    assert.ok(app.stderr.includes(`[tidewell] ${reopened}`), app.stderr);
    assert.deepEqual(running(started), [], "the first browser's processes");
  }

  await app.sandbox.closeErrorDialog(app.process);
  assert.equal(await app.process.exited(), 1);
  const said = "the window has ended unexpectedly: the browser has ended unexpectedly (exit code 137), for the second";
  assert.ok(app.stderr.includes(`[tidewell] ${said}`), app.stderr);
  assert.match(app.log(), new RegExp(said.replaceAll(/[()]/g, "\\$&")));
  assert.match(app.stderr, /exit — killing launcher child/);
  await until(() => browserProcesses(app).length === 0, "the browser to end", BROWSER_END_MS);
});

/** A browser that ends before it opens its window the first `times` times that it starts, as after an update. */
function endingBrowser(sandbox, times) {
  const starts = join(sandbox.home, "browser-starts");
  sandbox.fakeProgram(
    "browser",
    `case "$1" in --version) echo "Chromium 99.0.1234.5"; exit 0;; esac
echo started >> ${starts}
[ "$(wc -l < ${starts})" -le ${times} ] && exit 21
exec chromium "$@"`,
  );
  return () => sandbox.read(starts).split("\n").filter(Boolean).length;
}

test("a browser that ends before its window opens is started once more", { skip }, async (t) => {
  let starts;
  const app = await launch(t, {
    env: { TIDEWELL_BROWSER: "browser" },
    prepare: (sandbox) => {
      starts = endingBrowser(sandbox, 1);
    },
  });
  assert.equal(starts(), 2);
  assert.match(app.stderr, /ended before it opened its window \(exit code 21\); starting it once more/);
  assert.equal(await app.close(), 0);
});

test("a browser that keeps ending before its window opens, or never answers, is named with what to do", {
  skip,
}, async (t) => {
  const sandbox = await Sandbox.create(t);
  await sandbox.startDisplay();
  const starts = endingBrowser(sandbox, 2);
  const run = async (env) => {
    const desktop = sandbox.start(program("Tidewell"), [], { env: { TIDEWELL_WINDOW: "chromium", ...env } });
    await sandbox.closeErrorDialog(desktop);
    await desktop.exited();
    return desktop;
  };

  const ending = await run({ TIDEWELL_BROWSER: "browser" });
  assert.equal(ending.status, 1);
  assert.equal(starts(), 2);
  const ended =
    /the browser \(\S+\/browser Chromium 99\.0\.1234\.5\) ended before it opened its window, with exit code 21\. It may have been updating itself/;
  assert.match(ending.stderr, ended);
  assert.match(sandbox.read(".config/Tidewell/tidewell.log"), ended);

  // As a browser does whose policy forbids remote debugging: it opens, and ignores its pipe.
  sandbox.fakeProgram("silent-browser", 'case "$1" in --version) echo "Edge 130.0"; exit 0;; esac\nexec sleep 600');
  const silent = await run({ TIDEWELL_BROWSER: "silent-browser" });
  assert.equal(silent.status, 1);
  assert.match(
    silent.stderr,
    /the browser \(\S+ Edge 130\.0\) did not answer Tidewell within 20 s\. .*RemoteDebuggingAllowed/,
  );
  assert.match(silent.stderr, /exit — killing launcher child/);
});
