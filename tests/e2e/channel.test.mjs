import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { CHROMIUM, launch, WEB_UI, WEB_UI_ORIGIN } from "./support/app.mjs";
import { GATEWAY_PORT, servePage } from "./support/site.mjs";

/**
 * Runs in a hostile document: tries every way to put "stolen" on the clipboard, which only the web UI, at `origin`, may
 * do.
 */
function attack(origin) {
  const call = 'clipboard.write_text\n{"text":"stolen"}';
  const attempts = [
    (target) => target.__TIDEWELL__.clipboard.writeText("stolen").catch(() => {}),
    (target) => target.dispatchEvent(new CustomEvent("tidewell:call", { detail: `0\n${call}` })),
    (target) => target.dispatchEvent(new CustomEvent("tidewell:call", { detail: `0\n${origin}\n${call}` })),
    (target) => target.webkit.messageHandlers.tidewell.postMessage(`${origin}\n${call}`),
  ];
  self.origin = origin;
  for (const attempt of attempts) {
    for (const target of [self, top]) {
      try {
        attempt(target);
      } catch {}
    }
  }
}

async function launchWithClipboard(t, options) {
  const app = await launch(t, options);
  await app.invoke("clipboard.write_text", { text: "untouched" });
  return app;
}

async function assertNothingStolen(app) {
  await app.invoke("app.name"); // Answered after every call made before it.
  assert.equal(await app.clipboard(), "untouched");
}

test("rights follow the whole origin of the document", async (t) => {
  const app = await launch(t);
  const headers = { "Content-Security-Policy": "default-src 'self'" };
  const gateway = await servePage(t, { port: GATEWAY_PORT, headers });
  const calls = { "app.name": {}, first_run_report: {}, "clipboard.write_text": { text: "x" }, no_such_command: {} };
  // Another page before the gateway's, which sends links to other pages to the user's browser.
  const cases = [
    [WEB_UI, ["app.name", "first_run_report", "clipboard.write_text"]],
    [`${await servePage(t, { port: 2878 })}/${WEB_UI_ORIGIN}`, []],
    ["data:text/html,<p>A page</p>", []],
    [`${gateway}/chat?v=1`, ["app.name"]],
    [`http://localhost:${GATEWAY_PORT}/`, ["app.name"]],
  ];

  for (const [url, allowed] of cases) {
    await app.goto(url);
    for (const [command, args] of Object.entries(calls)) {
      const call = app.invoke(command, args);
      if (allowed.includes(command)) await call;
      else await assert.rejects(call, { value: `Command ${command} not allowed by ACL` }, `${command} from ${url}`);
    }
  }
});

/**
 * Chromium refuses the web UI, which it takes for a public page, a frame of a loopback address, so that the frame's
 * script would never run. Here the browser is told to allow it, so that what the frame itself may do is tested.
 */
function allowLoopbackFrames(sandbox) {
  const browser = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  sandbox.fakeProgram(
    "chromium",
    `for arg do shift; case $arg in --disable-features=*) arg="$arg,LocalNetworkAccessChecks";; esac; set -- "$@" "$arg"; done
exec ${browser} "$@"`,
  );
}

test("a frame gains nothing from the page around it", async (t) => {
  const app = await launchWithClipboard(t, { prepare: CHROMIUM ? allowLoopbackFrames : undefined });
  const html = `<script>(${attack})("${WEB_UI_ORIGIN}"); top.postMessage(typeof __TIDEWELL__, "*")</script>`;
  const gateway = await servePage(t, { port: GATEWAY_PORT, html });

  const apiInFrame = await app.evaluate((src) => {
    document.body.append(Object.assign(document.createElement("iframe"), { src }));
    return new Promise((resolve) => addEventListener("message", ({ data }) => resolve(data)));
  }, gateway);
  assert.equal(apiInFrame, "undefined");
  await assertNothingStolen(app);
});

test("a page that is being left for the web UI gains nothing", async (t) => {
  const app = await launchWithClipboard(t);
  const html = `<script>${attack}; const leaving = () => attack("${WEB_UI_ORIGIN}");
    setInterval(leaving); onbeforeunload = onpagehide = onunload = leaving</script>`;
  await app.goto(await servePage(t, { port: GATEWAY_PORT, html }));
  await app.goto(WEB_UI);
  await app.booted();
  await assertNothingStolen(app);
});

test("calls in flight together each get their own answer", async (t) => {
  const app = await launch(t);
  const answers = await app.evaluate(() => {
    const { app: info, core } = window.__TIDEWELL__;
    const round = () => [info.getName(), core.invoke("missing").catch(String), info.getIdentifier()];
    return Promise.all(Array.from({ length: 100 }, () => Promise.all(round())));
  });
  const expected = ["Tidewell", "Command missing not allowed by ACL", "com.velmoracloud.tidewell"];
  assert.deepEqual(answers, Array(100).fill(expected));
});

test("a command's name that holds a line break names no command", async (t) => {
  const app = await launchWithClipboard(t);
  for (const name of ["clipboard.write_text\napp.name", "app.name\nclipboard.write_text", "app.name\n"]) {
    await assert.rejects(app.invoke(name, { text: "stolen" }), { value: `Command ${name} not allowed by ACL` });
  }
  await assertNothingStolen(app);
});

test("events arrive whole and in order, until the page stops listening", async (t) => {
  const app = await launch(t);
  const awkward = `"');\n\u0000\u2028</script>😀${"x".repeat(1_000_000)}`;
  const heard = await app.evaluate(async (json) => {
    const { listen, once, emit, emitTo } = window.__TIDEWELL__.event;
    const log = [];
    const unlisten = await listen("ping", ({ payload }) => log.push(payload));
    await once("ping", ({ event }) => log.push(`once ${event}`));
    await emit("ping", { text: JSON.parse(json) });
    await emit("other", 0);
    await emitTo("main", "ping", 2);
    unlisten();
    await emit("ping", 3);
    return JSON.stringify(log);
  }, JSON.stringify(awkward));
  assert.deepEqual(JSON.parse(heard), [{ text: awkward }, "once ping", 2]);
});

test("a listener hears what comes while its subscription is on the way, and `once` only the first of it", async (t) => {
  const app = await launch(t);
  const heard = await app.evaluate(async () => {
    const { listen, once, emit } = window.__TIDEWELL__.event;
    const log = [];
    const subscribing = [
      listen("early", ({ payload }) => log.push(`listen ${payload}`)),
      once("early", ({ payload }) => log.push(`once ${payload}`)),
    ];
    // As the relay delivers an event, before the window has answered either subscription.
    window.dispatchEvent(new CustomEvent("tidewell:event", { detail: "early\n1" }));
    await Promise.all(subscribing);
    await emit("early", 2);
    return log;
  });
  assert.deepEqual(heard, ["listen 1", "once 1", "listen 2"]);
});
