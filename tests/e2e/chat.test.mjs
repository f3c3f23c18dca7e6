// The main road: sign in, chat, come back, restart, sign out; and what the user sees when something fails.

import assert from "node:assert/strict";
import { renameSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { launch, until, WEB_UI_ORIGIN } from "./support/app.mjs";

const CHAT_TILE = "[data-action=launch-chat]";
const PILL = "#__tw-back-overlay";

async function openChat(app) {
  await app.click(CHAT_TILE);
  await app.waitFor("#chat-input");
}

async function say(app, message) {
  await app.type("#chat-input", message);
  await app.click("#send");
}

async function expectAnswer(app, message) {
  await say(app, message);
  await app.waitForText(`You said: ${message}`, "#messages");
}

function isRunning(id) {
  try {
    process.kill(id, 0);
    return true;
  } catch {
    return false;
  }
}

async function launchRemembered(t) {
  const app = await launch(t);
  await app.click("#login-remember");
  await app.signIn();
  return app;
}

test("a new user signs in, chats, comes back signed in, and signs out without leaving a key", async (t) => {
  const app = await launchRemembered(t);
  await openChat(app);
  await expectAnswer(app, "Hello <b>there</b>");
  assert.deepEqual(app.consoleErrors(), []);
  await app.click(PILL);
  await app.waitFor(CHAT_TILE);

  const orphan = app.gatewayId();
  await app.restart();
  assert.match(app.log(), new RegExp(`killed orphan pid ${orphan} `));
  assert.equal((await app.invoke("first_run_report")).launcher_spawned, true);
  await openChat(app);
  await expectAnswer(app, "Back again");
  const { body, headers } = app.cloud.requestsTo("/v1/chat/completions").at(-1);
  assert.equal(body.model, "direct-orca-large");
  await app.click(PILL);
  await app.waitFor(CHAT_TILE);

  const key = headers.authorization.replace("Bearer ", "");
  assert.deepEqual(app.sandbox.filesHolding(key), [join(app.sandbox.configDir, "chat.json")]);
  await app.invoke("nimbra_logout");
  assert.deepEqual(app.sandbox.filesHolding(key), []);
  assert.equal((await app.invoke("first_run_report")).gateway_ready, false);
  assert.equal(await app.invoke("silent_relogin"), null);
  await app.restart();
  await app.waitFor("#login-form");
});

test("a link on the chat page to another site opens in the browser, and one to the gateway's own page in the window", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openChat(app);
  const chatPage = await app.url();
  await app.evaluate((gateway) => {
    document.body.insertAdjacentHTML(
      "beforeend",
      `<a id="outside" href="https://velmora.example/docs?a=1">docs</a> <a id="own" href="${gateway}?v=own">own</a>`,
    );
  }, new URL("/", chatPage).href);

  await app.click("#outside");
  await until(() => app.sandbox.opened().length > 0);
  assert.deepEqual(app.sandbox.opened(), ["https://velmora.example/docs?a=1"]);
  assert.equal(await app.url(), chatPage);
  await app.waitFor("#chat-input");

  await app.click("#own");
  await until(async () => (await app.url()).endsWith("?v=own"));
  await app.waitFor("#chat-input");
  assert.equal(app.sandbox.opened().length, 1);
});

test("a key that expires during a chat is renewed silently", async (t) => {
  const app = await launchRemembered(t);
  await openChat(app);
  app.cloud.expireTokens();
  await say(app, "Anyone there?");
  await app.waitForText("rejected the key", "#messages");
  await until(() => app.log().includes("silent_relogin succeeded"));
  await expectAnswer(app, "And now?");
  assert.match(app.stderr, /TW-401 marker received/);
});

test("a gateway that dies is reported, and started again from the dashboard", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openChat(app);
  process.kill(app.gatewayId(), "SIGKILL");
  await until(() => app.log().includes("launcher.terminated"));
  await say(app, "Hello?");
  await app.waitForText("The gateway is not responding", "#messages");

  await app.click(PILL);
  await app.waitFor(CHAT_TILE);
  await assert.rejects(app.invoke("vavorodo_open_window"), /gateway is not responding on port 28789/);
  await openChat(app);
  await expectAnswer(app, "Better");
});

/** Back on the dashboard after a chat, with the gateway stopped: its process id. */
async function stopGatewayAfterAChat(t, app) {
  await openChat(app);
  await app.click(PILL);
  await app.waitFor(CHAT_TILE);
  const stopped = app.gatewayId();
  process.kill(stopped, "SIGSTOP");
  t.after(() => isRunning(stopped) && process.kill(stopped, "SIGKILL"));
  return stopped;
}

test("a gateway that holds its port but does not answer is told on the chat tile, waited for, and restarted from there", async (t) => {
  const app = await launch(t, { signedIn: true });
  const slow = await stopGatewayAfterAChat(t, app);

  await app.click(CHAT_TILE);
  await app.waitForText(/VavoRodo is not answering yet/, CHAT_TILE);
  await app.waitForText(/not answering yet.*restart it now/, ".tw-toast");
  process.kill(slow, "SIGCONT");
  await app.waitFor("#chat-input");
  assert.equal(app.gatewayId(), slow);
  await expectAnswer(app, "Late but here");

  await app.click(PILL);
  await app.waitFor(CHAT_TILE);
  process.kill(slow, "SIGSTOP");
  await app.click(CHAT_TILE);
  await app.clickText("Restart VavoRodo", ".tw-toast");
  await app.waitFor("#chat-input");
  await expectAnswer(app, "Awake");
  await until(() => !isRunning(slow));
  assert.doesNotMatch(app.log(), /taken as hung/);
});

test("the notice of a silent gateway goes once it answers or is started again, also when the user has moved on", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openChat(app);
  await app.click(PILL);
  await app.waitFor(CHAT_TILE);
  const NOTICE = ".tw-toast-warn";
  const ENDINGS = {
    "answers at last": (slow) => process.kill(slow, "SIGCONT"),
    "is ended, and another started": (slow) => process.kill(slow, "SIGKILL"),
  };
  for (const [ending, end] of Object.entries(ENDINGS)) {
    const slow = app.gatewayId();
    process.kill(slow, "SIGSTOP");
    t.after(() => isRunning(slow) && process.kill(slow, "SIGKILL"));
    await app.click(CHAT_TILE);
    await app.waitForText(/not answering yet.*restart it now/, NOTICE);
    await app.open("settings");
    await app.waitForText("Tier data");
    end(slow);
    await app.waitGone(NOTICE);
    assert.ok((await app.url()).startsWith(WEB_UI_ORIGIN), `${ending}: the chat opens only when asked for`);
    await app.open("dashboard");
    await app.waitForText("Chat with the local model", CHAT_TILE);
    const silent = (await app.texts(".tw-toast")).filter((notice) => /not answering/.test(notice));
    assert.deepEqual(silent, [], ending);
  }
  await openChat(app);
  await expectAnswer(app, "Awake again");
});

test("a stopped gateway that is killed while the chat tile waits for it is started again, and the chat opens by itself", async (t) => {
  const app = await launch(t, { signedIn: true });
  const stopped = await stopGatewayAfterAChat(t, app);

  await app.click(CHAT_TILE);
  await app.waitForText(/VavoRodo is not answering yet/, CHAT_TILE);
  process.kill(stopped, "SIGKILL");
  await app.waitFor("#chat-input");
  assert.notEqual(app.gatewayId(), stopped);
  await expectAnswer(app, "Back again");
});

test("a missing runtime is named, and the gateway can be started again from the notice", async (t) => {
  const app = await launch(t, {
    signedIn: true,
    prepare: (sandbox) => renameSync(join(sandbox.resources, "node"), join(sandbox.resources, "node.away")),
  });
  await app.click(CHAT_TILE);
  await app.waitForText(/Could not start the VavoRodo gateway.*missing required resource: node/);
  renameSync(join(app.sandbox.resources, "node.away"), join(app.sandbox.resources, "node"));
  await app.clickText("Restart VavoRodo", ".tw-toast");
  await app.waitFor("#chat-input");
  await expectAnswer(app, "Here now");
});

test("an unreachable cloud is reported at sign-in", async (t) => {
  const app = await launch(t, { env: { NIMBRA_API_URL: "http://127.0.0.1:1" } });
  await app.type("#login-email", "someone@example.com");
  await app.type("#login-password", "secret\n");
  await app.waitForText(/error sending request/, "#login-error");
});
