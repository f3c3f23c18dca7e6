import assert from "node:assert/strict";
import { test } from "node:test";
import type { DownloadEvent, InstallOutcome, Update } from "../src/bridge/types";
import { failureWording, sizeWording, Upgrades } from "../src/components/upgrades/model";

/** An `Upgrades` that is offered an update whose download sends `events`, and every status line that it shows. */
function offered(events: DownloadEvent[]) {
  const update = {
    version: "2.0.0",
    installs: true,
    downloadAndInstall: async (onEvent) => {
      for (const event of events) onEvent?.(event);
    },
    downloadAndKeep: async (onEvent) => {
      for (const event of events) onEvent?.(event);
      return {
        path: "/kept/tidewell_2.0.0_amd64.deb",
        installCommand: "sudo apt install '/kept/tidewell_2.0.0_amd64.deb'",
      };
    },
  } as Update;
  const upgrades = new Upgrades(() => ({
    updater: { check: async () => update, lastInstall: async () => null },
    process: { exit: async () => {}, relaunch: () => Promise.reject("cannot start the new version") },
  }));
  const lines: string[] = [];
  upgrades.onChange = () => lines.push(upgrades.current.message);
  return { upgrades, lines, update };
}

const chunk = (chunkLength: number): DownloadEvent => ({ event: "Progress", data: { chunkLength } });

test("an update goes from the check to the restart, and never shows 100%", async () => {
  const started: DownloadEvent = { event: "Started", data: { contentLength: 2048 } };
  const chunks = [chunk(1), chunk(1), chunk(1022), chunk(1), chunk(1023)];
  const { upgrades, lines } = offered([started, ...chunks, { event: "Finished" }]);
  await upgrades.check();
  assert.equal(await upgrades.install(), true);
  await upgrades.restart();
  assert.deepEqual(lines, [
    "Checking for upgrades…",
    "Version 2.0.0 is available.",
    "Downloading update…",
    "Downloading update… (2.0 KB)",
    "Downloading update… 0%",
    "Downloading update… 50%",
    "Downloading update… 99%",
    "Installing update…",
    "Update verified. Restart Tidewell to install it.",
    "cannot start the new version",
  ]);
});

test("where Tidewell installs nothing, an update is kept, and the panel says where and how to install it", async () => {
  const { upgrades, lines, update } = offered([
    { event: "Started", data: { contentLength: 2048 } },
    { event: "Finished" },
  ]);
  update.installs = false;
  await upgrades.check();
  assert.equal(upgrades.current.installs, false);
  assert.equal(await upgrades.install(), true);
  assert.deepEqual(lines.slice(2), [
    "Downloading update…",
    "Downloading update… (2.0 KB)",
    "Saving the verified package…",
    "Version 2.0.0 is downloaded and verified: /kept/tidewell_2.0.0_amd64.deb. Install it with:",
  ]);
  assert.deepEqual(upgrades.current, {
    state: "kept",
    message: lines.at(-1),
    installCommand: "sudo apt install '/kept/tidewell_2.0.0_amd64.deb'",
  });
});

test("a reset forgets the offer", async () => {
  const { upgrades } = offered([]);
  await upgrades.check();
  upgrades.reset();
  assert.equal(await upgrades.install(), false);
  assert.equal(upgrades.current.message, "Check for upgrades first.");
});

test("a failure is worded by the first rule that fits", () => {
  const cases: [unknown, string][] = [
    ["404: Timed Out", "Could not reach the update server."],
    [new Error("JSON not found"), "The update manifest was not found"],
    ["malformed signature", "The update manifest could not be read"],
    ["no signature for the target", "The downloaded update failed its signature check"],
    ["no such target", "This update is not available for your system"],
    ["  ", "Unknown error."],
    ["x".repeat(300), `${"x".repeat(240)}…`],
  ];
  for (const [failure, start] of cases) assert.equal(failureWording(failure).slice(0, start.length), start);
});

test("a size has a decimal only below ten", () => {
  const sizes = [0, 512, 3.4 * 2 ** 20, 12.4 * 2 ** 20, 2 ** 41];
  assert.deepEqual(sizes.map(sizeWording), ["", "512 B", "3.4 MB", "12 MB", "2048 GB"]);
});

test("how the last installation went shows once, and a restart of Windows is no plain success", async () => {
  // One that waits for this exit is offered again, with "Restart now".
  const states = {
    installed: "installed",
    "restart-windows": "restart-windows",
    failed: "error",
    pending: "restart-required",
  };
  const recorded: InstallOutcome[] = [
    { version: "2.0.0", result: "installed", message: "Tidewell 2.0.0 is installed.", log: "" },
    { version: "2.0.0", result: "restart-windows", message: "Installed; Windows must restart to finish.", log: "L" },
    { version: "2.0.0", result: "failed", message: "The update to Tidewell 2.0.0 was not installed: …", log: "L" },
    { version: "2.0.0", result: "pending", message: "The update to Tidewell 2.0.0 was not installed when …", log: "" },
  ];
  for (const outcome of recorded) {
    let left: InstallOutcome | null = outcome;
    const take = async () => {
      const taken = left;
      left = null;
      return taken;
    };
    const upgrades = new Upgrades(() => ({
      updater: { check: async () => null, lastInstall: take },
      process: { exit: async () => {}, relaunch: async () => {} },
    }));
    assert.deepEqual(await upgrades.takeLastInstall(), outcome);
    const shown = { ...upgrades.current };
    assert.deepEqual(shown, { state: states[outcome.result], message: outcome.message });
    assert.equal(await upgrades.takeLastInstall(), null);
    assert.deepEqual(upgrades.current, shown);
  }
});
