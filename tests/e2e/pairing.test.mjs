import assert from "node:assert/strict";
import { existsSync, statSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { test } from "node:test";
import { Phone } from "../../standins/phone/phone.mjs";
import { launch } from "./support/app.mjs";

const PANEL = "#mobile-pairing-slot";
const DEVICES = "GET /v1/users/me/desktops/:id/paired-devices";

const folderInBox = (app) => app.evaluate(() => document.querySelector("#pairing-folder-input").value);

const showPanel = (app) =>
  app.evaluate(() => document.querySelector("#mobile-pairing-slot").scrollIntoView({ block: "center" }));

async function pairingUrl(app) {
  return `http://${await app.until(() => app.stderr.match(/listening on (127\.0\.0\.1:\d+) \(PID/)?.[1])}`;
}

test("after a first sign-in: register, show the QR code, pair a phone and revoke it", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("settings");
  await app.click("#pairing-register");
  await app.waitForText("No phones paired yet.", PANEL);
  const [desktop] = app.cloud.desktops();

  await app.click(".pairing-advanced summary");
  await app.click("#pairing-show-qr");
  await app.waitFor(".pairing-qr-wrap img");
  await app.type("#pairing-folder-input", "/not/yet/saved");

  const phone = new Phone("<b>Ann's</b> phone");
  assert.equal((await phone.pair(await pairingUrl(app))).secret.length, 32);
  await app.waitForText(phone.name, ".pairing-device-card");
  await app.waitForText(`fingerprint ${phone.fingerprint}`, ".pairing-device-card");

  // The refresh that brought the phone has kept the typed folder and the code.
  assert.equal(await folderInBox(app), "/not/yet/saved");
  await app.setColorScheme("dark");
  await app.evaluate(() => document.querySelector(".pairing-qr-wrap").scrollIntoView({ block: "center" }));
  const scan = await app.sandbox.run("zbarimg", ["--quiet", "--raw", await app.screenshot("pairing-qr")]);
  assert.equal(scan.stdout.trim(), JSON.stringify({ v: 1, kind: "tw-desktop", instance_id: desktop.id }));

  await app.click("[data-action=revoke]");
  await app.waitForText("No phones paired yet.", PANEL);
  assert.deepEqual(desktop.paired_devices, []);
  assert.equal((await app.invoke("tw_get_pairing_status")).active_session_count, 0);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a phone pairs only while the pairing panel is open and never from a web page, and each pairing is told", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.invoke("tw_register_desktop_self", { frontendFingerprint: "" });
  const url = await pairingUrl(app);
  const phone = new Phone("Ann's phone");
  await assert.rejects(phone.pair(url), /^Error: 403 pairing_not_open: pairing is not open/);
  // As a page that the user visits would send it: a plain cross-origin POST, which needs no preflight.
  const fromAPage = await fetch(`${url}/pair/initiate`, {
    method: "POST",
    headers: { Origin: "http://attacker.example", "Content-Type": "text/plain" },
    body: JSON.stringify({ phone_pubkey_b64: phone.publicKey.toString("base64"), device_name: "A page" }),
  });
  assert.deepEqual([fromAPage.status, (await fromAPage.json()).error], [403, "forbidden_origin"]);
  assert.deepEqual(app.cloud.desktops()[0].paired_devices, []);

  await app.open("settings");
  await app.waitForText("No phones paired yet.", PANEL);
  await app.open("dashboard");
  // Still open a while after the panel has gone, and told on whatever page is shown.
  assert.equal((await phone.pair(url)).secret.length, 32);
  const notice = "#tw-toast-container";
  await app.waitForText(`“${phone.name}”, key fingerprint ${phone.fingerprint}.`, notice);
  await app.screenshots("pairing-notice");
  await app.clickText("Remove", notice);
  await app.waitForText(`Removed the phone “${phone.name}”.`, notice);
  assert.deepEqual(app.cloud.desktops()[0].paired_devices, []);
  assert.equal((await app.invoke("tw_get_pairing_status")).active_session_count, 0);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a pairing made while the chat is shown is told on the return to the web UI, and never to the chat page", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.invoke("tw_register_desktop_self", { frontendFingerprint: "" });
  await app.open("settings");
  await app.waitForText("No phones paired yet.", PANEL);
  const url = await pairingUrl(app);
  await app.open("dashboard");
  await app.click("[data-action=launch-chat]");
  await app.waitFor("#chat-input");
  await app.evaluate(() => {
    window.heard = [];
    for (const event of ["pairing:paired", "tw:notices-waiting"]) {
      window.__TIDEWELL__.event.listen(event, ({ payload }) => window.heard.push([event, payload]));
    }
  });
  await assert.rejects(app.invoke("tw_take_notices"), /not allowed/);

  const phone = new Phone("Ann's phone");
  await phone.pair(url);
  // Events come in the order in which they were sent, and so before this answer.
  await app.invoke("app.name");
  assert.deepEqual(await app.evaluate(() => window.heard), []);

  await app.click("#__tw-back-overlay");
  await app.booted();
  const notice = "#tw-toast-container";
  await app.waitForText(`“${phone.name}”, key fingerprint ${phone.fingerprint}.`, notice);
  await app.screenshots("pairing-notice-on-return");
  await app.open("settings");
  await app.waitForText(phone.name, ".pairing-device-card");
  assert.equal((await app.texts(notice)).filter((text) => text.includes(phone.name)).length, 1);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a registration and its drop folder last until the desktop is unregistered", async (t) => {
  const app = await launch(t, { signedIn: true });
  const identity = join(app.sandbox.dataDir, "pairing", "identity.json");
  await app.open("settings");
  app.cloud.fail("PUT /v1/users/me/desktops/:id", 503, { times: 1 });
  await app.click("#pairing-register");
  await app.waitForText(/Could not register: .*HTTP 503/);
  await app.click("#pairing-register:enabled");
  await app.type("#pairing-folder-input", " /srv/drop ");
  await app.click("#pairing-folder-save");
  await app.waitForText("Drop folder updated");
  assert.equal(statSync(identity).mode & 0o777, 0o600);

  await app.restart();
  await app.until(() => app.cloud.desktops()[0].endpoint_kind === "relay", "a heartbeat");
  app.cloud.fail(DEVICES, 500);
  await app.open("settings");
  await app.waitFor("#pairing-folder-input");
  assert.equal(await folderInBox(app), "/srv/drop");

  await app.click(".pairing-advanced summary");
  await app.click("#pairing-unregister");
  await app.acceptDialog();
  await app.waitForText("Not yet registered", PANEL);
  assert.deepEqual([app.cloud.desktops(), existsSync(identity)], [[], false]);
});

test("a damaged drop folder or identity is told on the panel, kept aside, and replaced", async (t) => {
  const app = await launch(t, { signedIn: true });
  const file = (name) => join(app.sandbox.dataDir, "pairing", name);
  const cutInHalf = (name) => {
    const whole = app.sandbox.read(file(name));
    app.sandbox.write(file(name), whole.slice(0, whole.length / 2));
    return whole.slice(0, whole.length / 2);
  };
  await app.invoke("tw_register_desktop_self", { frontendFingerprint: "" });
  await app.invoke("tw_set_drop_folder", { folder: "/srv/drop" });

  const folderHalf = cutInHalf("drop_folder.json");
  await app.restart();
  await app.open("settings");
  await app.waitForText("The saved drop folder could not be read", PANEL);
  assert.equal(await folderInBox(app), "");
  await showPanel(app);
  await app.screenshots("pairing-drop-folder-damaged");
  await app.type("#pairing-folder-input", "/srv/new");
  await app.click("#pairing-folder-save");
  await app.waitForText("Drop folder updated");
  await app.waitGone(".pairing-folder-damage");
  assert.equal(app.sandbox.read(file("drop_folder.json.bad")), folderHalf);

  const [before] = app.cloud.desktops();
  const identityHalf = cutInHalf("identity.json");
  await app.restart();
  await app.open("settings");
  await app.waitForText("The pairing identity is damaged", PANEL);
  await showPanel(app);
  await app.screenshots("pairing-identity-damaged");
  await app.click("#pairing-replace-identity");
  await app.acceptDialog();
  await app.waitForText("Made a new pairing identity and registered it. Phones paired before must pair again.");
  await app.waitForText("No phones paired yet.", PANEL);
  assert.equal(app.sandbox.read(file("identity.json.bad")), identityHalf);
  const renewed = JSON.parse(app.sandbox.read(file("identity.json"))).instance_id;
  assert.notEqual(renewed, before.id);
  assert.ok(app.cloud.desktops().some(({ id }) => id === renewed));
  assert.equal((await new Phone("Ann's phone").pair(await pairingUrl(app))).secret.length, 32);
  assert.deepEqual(app.consoleErrors(), []);
});

/** Connections that say nothing, as a stranger on the network may open them; each is closed when the test ends. */
async function silentCallers(t, url, count) {
  const { hostname, port } = new URL(url);
  const callers = await Promise.all(
    Array.from(
      { length: count },
      () =>
        new Promise((resolve, reject) => {
          const socket = connect({ host: hostname, port: Number(port) }, () => resolve(socket));
          socket.on("error", (error) => (socket.connecting ? reject(error) : undefined));
        }),
    ),
  );
  t.after(() => {
    for (const socket of callers) socket.destroy();
  });
  return callers;
}

test("callers who say nothing hold off neither a phone nor the rest of the desktop", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.invoke("tw_register_desktop_self", { frontendFingerprint: "" });
  await app.open("settings");
  const url = await pairingUrl(app);
  await silentCallers(t, url, 200);
  assert.equal((await new Phone("Ann's phone").pair(url)).secret.length, 32);

  // More than the open files that a process is usually given at first, as a desktop may have been started with.
  const pid = app.stderr.match(/listening on 127\.0\.0\.1:\d+ \(PID (\d+)\)/)[1];
  await app.sandbox.run("prlimit", ["--pid", pid, "--nofile=1024:"]);
  const many = await silentCallers(t, url, 1100);
  await app.invoke("tw_secret_set", { name: "KEPT", value: "value" });
  assert.equal(await app.invoke("tw_secret_expand", { input: "<<secret:KEPT>>" }), "value");

  // A phone waits only until they hang up.
  for (const socket of many) socket.destroy();
  const later = new Phone("Bob's phone");
  await app.until(() => later.pair(url), "a pairing once the callers have gone");
});
