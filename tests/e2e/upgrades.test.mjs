import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

const STATUS = "#tw-updates-status";

async function openSettings(t) {
  const app = await launch(t, { signedIn: true });
  await app.open("settings");
  await app.waitForText("Ready to check for upgrades.", STATUS);
  return app;
}

test("an update is offered, downloaded and verified, and Linux keeps it and says how to install it", async (t) => {
  const app = await openSettings(t);
  assert.deepEqual(app.cloud.requestsTo("/downloads/latest.json"), []);
  app.cloud.publishRelease({ version: "2.0.0", notes: "<b>Faster</b>" });
  await app.click("#tw-updates-check");
  await app.waitForText("Version 2.0.0 is available.", STATUS);
  assert.equal(await app.text("#tw-updates-notes pre"), "<b>Faster</b>");

  await app.evaluate((selector) => {
    const status = document.querySelector(selector);
    const fill = document.querySelector("#tw-updates-progress-fill");
    window.shown = [];
    window.widths = [];
    new MutationObserver(() => window.shown.push(status.textContent)).observe(status, {
      characterData: true,
      subtree: true,
    });
    new MutationObserver(() => window.widths.push(fill.style.width)).observe(fill, { attributeFilter: ["style"] });
  }, STATUS);
  assert.deepEqual(await app.texts(".tw-updates-btn"), ["Check for upgrades", "Download & verify"]);
  await app.click("#tw-updates-install");
  const kept = join(app.sandbox.dataDir, "updates", "tidewell_2.0.0_amd64.deb");
  await app.waitForText(`Version 2.0.0 is downloaded and verified: ${kept}. Install it with:`, STATUS);
  assert.equal(await app.text("#tw-updates-command"), `sudo apt install '${kept}'`);
  assert.match(
    (await app.evaluate(() => window.shown)).join("\n"),
    /\(3\.0 MB\)\n.*99%\nSaving the verified package…\n/s,
  );
  assert.deepEqual((await app.evaluate(() => window.widths)).slice(-2), ["99%", "0%"]);
  assert.deepEqual(await app.texts(".tw-updates-btn"), ["Check for upgrades"]);
  assert.ok(readFileSync(kept).subarray(0, 21).equals(Buffer.from("!<arch>\ndebian-binary")));

  await app.open("dashboard");
  await app.open("settings");
  await app.waitForText("Ready to check for upgrades.", STATUS);
  assert.deepEqual(app.consoleErrors(), []);
});

test("each way that an update can go wrong has its own words", async (t) => {
  const app = await openSettings(t);
  const manifest = "/downloads/latest.json";
  const cases = [
    [() => app.cloud.drop(manifest), "Could not reach the update server."],
    [() => app.cloud.fail(manifest, 404), "The update manifest was not found on the server."],
    [() => app.cloud.fail(manifest, 503), "the update server answered with status 503"],
    [() => app.cloud.rubbish(manifest), "The update manifest could not be read"],
    [() => app.cloud.publishRelease({ version: "1.0.0" }), "You're on the latest version."],
    [() => app.cloud.publishRelease({ version: "2.0.0", signedVersion: "1.0.0" }), "Version 2.0.0 is available."],
  ];
  for (const [arrange, wording] of cases) {
    app.cloud.recover();
    arrange();
    await app.click("#tw-updates-check");
    await app.waitForText(wording, STATUS);
  }
  await app.click("#tw-updates-install");
  await app.waitForText("failed its signature check and was rejected", STATUS);
});

test("how the last installation went shows once at the next start, and a restart of Windows is no plain success", async (t) => {
  const message =
    "Tidewell 2.0.0 is installed; Windows must restart to finish. The installer's log says: Info 1603. The file " +
    "C:\\Tidewell\\Tidewell.exe is being held in use. Its log is C:\\Temp\\tidewell-update-1\\Tidewell-setup.log.";
  const outcome = { version: "2.0.0", result: "restart-windows", message, log: "C:\\Temp\\Tidewell-setup.log" };
  const record = (sandbox) => join(sandbox.dataDir, "last-update.json");
  const app = await launch(t, {
    signedIn: true,
    prepare: (sandbox) => {
      mkdirSync(sandbox.dataDir, { recursive: true });
      writeFileSync(record(sandbox), JSON.stringify(outcome));
    },
  });
  await app.waitForText(message, ".tw-toast-warn");
  assert.ok(!existsSync(record(app.sandbox)));
  await app.open("settings");
  await app.waitForText(message, `${STATUS}.tw-updates-warn`);
  await app.screenshots("upgrades-restart-windows");
  assert.deepEqual(app.consoleErrors(), []);
});
