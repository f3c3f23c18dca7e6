// One Tidewell per profile: a second start on the same home hands over to the first and ends, touching nothing of it.

import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { CHROMIUM, launch, program, Sandbox, until } from "./support/app.mjs";
import { isRunning as running } from "./support/process.mjs";

/** Every file in the home with its content, but for those that the running program changes by itself. */
function snapshot(folder) {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && entry.name !== "tidewell.log")
    .map((entry) => join(entry.parentPath, entry.name))
    .filter((path) => !path.includes("/webview/"))
    .map((path) => `${path} ${statSync(path).mtimeMs} ${readFileSync(path).toString("base64")}`)
    .sort();
}

/** Signed in, with the gateway ready. */
async function launchWithGateway(t) {
  const app = await launch(t, { signedIn: true });
  await app.invoke("start_gateway_after_login");
  return app;
}

/** Whether the process runs this build's Tidewell. */
const isDesktop = (pid) => {
  try {
    return readlinkSync(`/proc/${pid}/exe`) === program("Tidewell");
  } catch {
    return false;
  }
};

const SECOND_STARTS = {
  // Where both share the session bus, the first is asked to bring its window forward.
  "on the same session bus": [{}, /Tidewell already runs for this profile: its window comes forward/],
  // Elsewhere the lock alone keeps the second out.
  "without a session bus": [
    { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/bus" },
    /Tidewell already runs for this profile, and could not be asked to come forward: there is no session bus/,
  ],
};

for (const [where, [env, said]] of Object.entries(SECOND_STARTS)) {
  test(`a second start ${where} ends at once and leaves the first one's gateway and files alone`, async (t) => {
    const app = await launchWithGateway(t);
    const gateway = app.gatewayId();
    const files = snapshot(app.sandbox.home);
    const log = app.log();

    const second = app.sandbox.start(program("Tidewell"), [], {
      env: { TIDEWELL_WINDOW: CHROMIUM ? "chromium" : "webkit", ...env },
    });
    assert.equal(await second.exited(), 0, second.stderr);
    assert.match(second.stderr, said);
    assert.doesNotMatch(second.stderr, /spawning sidecar|main window/);
    if (!env.DBUS_SESSION_BUS_ADDRESS) {
      await until(() => app.stderr.includes("another start handed over: the window comes forward"));
    }

    assert.ok(running(gateway), "the first one's gateway runs on");
    assert.equal(app.gatewayId(), gateway);
    assert.deepEqual(snapshot(app.sandbox.home), files);
    assert.equal(app.log().slice(0, log.length), log);
    assert.doesNotMatch(app.log().slice(log.length), /setup\(\)|orphan/);

    assert.equal((await app.invoke("first_run_report")).gateway_ready, true);
    await app.open("settings");
    assert.equal(await app.close(), 0);
  });
}

/** Starts Tidewell in `sandbox` as the user does, without the window's automation. */
const WINDOW = { TIDEWELL_WINDOW: CHROMIUM ? "chromium" : "webkit" };
const startPlain = (sandbox) => sandbox.start(program("Tidewell"), [], { env: WINDOW });

const handedOver = (process) => process.stderr.split("another start handed over: the window comes forward").length - 1;

test("two starts released at the same instant leave one Tidewell, which every later start reaches", async (t) => {
  const sandbox = await Sandbox.create(t);
  await Promise.all([sandbox.startDisplay(), sandbox.startKeyring()]);
  // The race is lost only now and then: a few rounds, each in the same home.
  for (let round = 0; round < 6; ++round) {
    // Both wait for the same file, so that neither has a head start.
    const go = join(sandbox.home, `go-${round}`);
    const wait = 'while [ ! -e "$0" ]; do :; done; exec "$1"';
    const both = [0, 1].map(() => sandbox.start("sh", ["-c", wait, go, program("Tidewell")], { env: WINDOW }));
    await until(() => both.every((started) => readFileSync(`/proc/${started.pid}/cmdline`, "utf8").includes(go)));
    writeFileSync(go, "");
    const first = await Promise.race(both.map((started) => started.exited().then(() => started)));
    const survivor = both.find((started) => started !== first);
    assert.equal(first.status, 0, first.stderr);
    assert.match(first.stderr, /Tidewell already runs for this profile: its window comes forward/);
    await survivor.until(() => handedOver(survivor) === 1, "the survivor to bring its window forward");
    assert.doesNotMatch(survivor.stderr, /later starts cannot reach this one/);

    const later = startPlain(sandbox);
    assert.equal(await later.exited(), 0, later.stderr);
    assert.match(later.stderr, /Tidewell already runs for this profile: its window comes forward/);
    await survivor.until(() => handedOver(survivor) === 2, "the survivor to answer the later start");
    survivor.kill("SIGTERM");
    assert.equal(await survivor.exited(), 0, survivor.stderr);
  }
});

test("a second start on a stopped Tidewell gives up after a few seconds, says what to do, and fails", async (t) => {
  const app = await launch(t);
  const log = app.log();
  app.process.kill("SIGSTOP");
  t.after(() => app.process.kill("SIGCONT"));

  const second = startPlain(app.sandbox);
  await second.until(() => /Tidewell could not start/.test(second.stderr), "the second start to give up");
  assert.match(
    second.stderr,
    /Tidewell already runs for this profile but does not answer \(it does not answer on the session bus\)\. Close that Tidewell, or end it in the system's task manager/,
  );
  await app.sandbox.closeErrorDialog(second);
  assert.equal(await second.exited(), 1);
  assert.doesNotMatch(second.stderr, /spawning sidecar|main window/);

  // Once it runs again, the first one has been asked all the same, and its log is its own.
  app.process.kill("SIGCONT");
  await until(() => app.stderr.includes("another start handed over: the window comes forward"));
  assert.equal(app.log(), log);
  assert.equal(await app.close(), 0);
});

test("a start that finds the profile held by one that is just ending, and never answers, takes it once it is free", async (t) => {
  const app = await launch(t, {
    prepare: async (sandbox) => {
      // Holds the lock for a moment and opens no hand-over point, as an owner on its way out does.
      mkdirSync(sandbox.dataDir, { recursive: true });
      const held = join(sandbox.home, "held");
      const script = `touch '${held}'; sleep 1`;
      const holder = sandbox.start("flock", [join(sandbox.dataDir, "tidewell.lock"), "sh", "-c", script]);
      await holder.until(() => existsSync(held), "the lock to be held");
    },
  });
  assert.doesNotMatch(app.stderr, /already runs for this profile/);
  assert.equal(await app.close(), 0);
});

test("a killed Tidewell takes its launcher with it, and leaves the gateway running", async (t) => {
  const app = await launchWithGateway(t);
  const gateway = app.gatewayId();
  const launcher = Number(readFileSync(`/proc/${gateway}/stat`, "latin1").split(") ")[1].split(" ")[1]);
  assert.match(readFileSync(`/proc/${launcher}/cmdline`, "utf8"), /tidewell-launcher/);

  app.process.kill("SIGKILL");
  await app.process.exited();
  await until(() => !running(launcher), "the launcher to end");
  assert.ok(running(gateway), "the gateway runs on");
});

test("the profile is free again once its owner has gone, also after a kill", async (t) => {
  const app = await launch(t);
  app.process.kill("SIGKILL");
  await app.process.exited();
  await app.start();
  await app.booted();
  assert.equal(await app.close(), 0);
});

test("a restart hands the profile to the new Tidewell, which answers the next start", async (t) => {
  const app = await launch(t);
  const first = app.process.pid;
  await app.evaluate(() => void setTimeout(() => __TIDEWELL__.process.relaunch(), 50));
  assert.equal(await app.process.exited(), 0);
  const desktops = () => app.sandbox.processes().filter((pid) => pid !== first && running(pid) && isDesktop(pid));
  const [restarted] = await until(() => desktops().length === 1 && desktops(), "the new Tidewell");

  const next = app.sandbox.start(program("Tidewell"), [], {
    env: { TIDEWELL_WINDOW: CHROMIUM ? "chromium" : "webkit" },
  });
  assert.equal(await next.exited(), 0, next.stderr);
  assert.match(next.stderr, /Tidewell already runs for this profile: its window comes forward/);
  assert.ok(running(restarted));
});
