import assert from "node:assert/strict";
import { test } from "node:test";
import { launch, WEB_UI } from "./support/app.mjs";
import { GATEWAY_PORT, servePage } from "./support/site.mjs";

const PILL = "#__tw-back-overlay";
const VOICE = "#vavorodo-chat-voice-btn";
const TOAST = "#__tw-bridge-toast";

async function openChatPage(t) {
  const app = await launch(t);
  const headers = { "Content-Security-Policy": "default-src 'self'" };
  await app.goto(await servePage(t, { port: GATEWAY_PORT, html: '<textarea id="chat-input"></textarea>', headers }));
  return app;
}

const announce = (app, event) => app.invoke("event.emit", { event, payload: { id: "voice" } });

test("the chat page, and only it, keeps a pill that leads back to the web UI", async (t) => {
  const app = await openChatPage(t);
  const chat = await app.url();
  await app.goto(`http://localhost:${GATEWAY_PORT}/`);
  assert.equal(await app.evaluate(() => __vavorodoHostBridge.isChatPage()), false);
  assert.deepEqual(await app.texts(`${PILL}, ${VOICE}`), []);

  await app.goto(chat);
  await app.evaluate(() => document.body.replaceChildren());
  await app.waitFor(VOICE);
  assert.equal((await app.texts(`${PILL}, ${VOICE}`)).length, 2);
  await app.click(PILL);
  await app.booted();
  assert.equal(await app.url(), WEB_UI);
  assert.deepEqual(await app.texts(`${PILL}, ${VOICE}`), []);
});

test("a call is sent once: only a path that fails before sending gives way to the next", async (t) => {
  const app = await openChatPage(t);
  const outcomes = await app.evaluate(async () => {
    const { core } = window.__TIDEWELL__;
    const call = () => __vavorodoHostBridge.invoke("app.name").catch(String);
    core.invoke = () => Promise.reject("the command's own error");
    const refused = await call();
    core.invoke = () => JSON.parse("");
    const bySecondPath = await call();
    window.__TIDEWELL__ = window.__TIDEWELL_INTERNALS__ = undefined;
    return [refused, bySecondPath, await call()];
  });
  assert.deepEqual(outcomes, ["the command's own error", "Tidewell", "Error: no Tidewell invoke available"]);

  await app.click(PILL);
  await app.waitForText("no Tidewell invoke found.\n__TIDEWELL__ = undefined", TOAST);
});

test("the one voice button follows the module", async (t) => {
  const app = await openChatPage(t);
  const looks = (state, pointerEvents) =>
    app.waitUntil(
      (selector, wanted) =>
        [...document.querySelectorAll(selector)]
          .map(({ dataset, style }) => `${dataset.moduleVoiceInstalled} ${style.pointerEvents}`)
          .join() === wanted,
      VOICE,
      `${state} ${pointerEvents}`,
    );
  await looks(false, "none");
  await app.evaluate(() => addEventListener("tw:module-installed", ({ detail }) => Object.assign(window, { detail })));

  await announce(app, "tw:module-installed");
  await looks(true, "auto");
  assert.deepEqual(await app.evaluate(() => window.detail), { id: "voice" });
  await announce(app, "tw:module-uninstalled");
  await looks(false, "none");
});

test("a transcript goes to the input, else to the clipboard, else on screen", async (t) => {
  const app = await openChatPage(t);
  await announce(app, "tw:module-installed");
  // In place of a microphone.
  const speak = async (text, toast) => {
    await app.evaluate((heard) => {
      window.__TIDEWELL__.core.invoke = async (...call) => {
        window.lastCall = call;
        if (heard === null) throw "no microphone";
        return { text: heard };
      };
    }, text);
    await app.click(VOICE);
    await app.until(async () => (await app.text(TOAST)) === toast, toast);
  };

  const long = "w".repeat(61);
  await speak("hello", "🎙 Transcript: hello");
  await speak(long, `🎙 Transcript: ${"w".repeat(57)}...`);
  await speak("", "🎙 No speech detected");
  await speak(null, "Voice failed: no microphone");
  assert.equal(await app.text("#chat-input"), `hello ${long}`);
  assert.deepEqual(await app.evaluate(() => window.lastCall), [
    "tw_module_call",
    { id: "voice", command: "tw_voice_transcribe", params: { seconds: 30, vad_enabled: true, silence_ms: 1500 } },
  ]);

  await app.evaluate(() => document.querySelector("#chat-input").remove());
  await speak("copy me", "🎙 Transcript copied to clipboard:\ncopy me");
  await app.waitForClipboard("copy me");

  await app.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error("not allowed"));
  });
  await speak(long + long, `🎙 Transcript: ${long}${long}`);
});

test("a link of the chat page that the system cannot open says so on the page", async (t) => {
  const app = await launch(t, { prepare: (sandbox) => sandbox.fakeProgram("xdg-open", "exit 4") });
  // Clear of the pill in the corner.
  const link = '<p style="margin: 120px"><a href="https://velmora.example/help" target="_blank">Help</a></p>';
  await app.goto(await servePage(t, { port: GATEWAY_PORT, html: link }));
  await app.clickText("Help");
  await app.waitForText(
    "Could not open https://velmora.example/help: the program for it failed (xdg-open exit code 4)",
    TOAST,
  );
});
