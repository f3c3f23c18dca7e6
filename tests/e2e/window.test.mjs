import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { App, CHROMIUM, DEMO, launch, program, Sandbox, until, WEB_UI } from "./support/app.mjs";
import { pageProcesses } from "./support/process.mjs";
import { watchDisplay } from "./support/screen.mjs";
import { GATEWAY_PORT, servePage } from "./support/site.mjs";

const SHIPPED_ICON = "../../resources/icons/icon.ico";

// Known gaps of the Chromium backend: the tests run and report them, without failing the run.
const barAbovePage =
  CHROMIUM && process.getuid() === 0 && "as root the browser shows a bar about its sandbox above the page";

test("opens on the sign-in page, in the desktop's colour scheme", {
  todo: barAbovePage,
}, async (t) => {
  const app = await launch(t);
  await app.waitForText("Sign in with your Nimbra account");
  assert.equal(await app.url(), WEB_UI);
  assert.deepEqual(await app.evaluate(() => [innerWidth, innerHeight, isSecureContext]), [1200, 820, true]);

  const background = () => app.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(await background(), "rgb(248, 250, 252)");
  await app.setColorScheme("dark");
  assert.equal(await background(), "rgb(15, 23, 42)");
  await app.setColorScheme("light");
  assert.equal(await background(), "rgb(248, 250, 252)");
  assert.deepEqual(app.consoleErrors(), []);
});

test("a desktop that prefers dark gets the dark scheme from the start", async (t) => {
  const app = await launch(t, { prepare: (sandbox) => sandbox.setColorScheme("dark") });
  // The test's own attachment to the browser cleared the scheme of the document that it found.
  if (CHROMIUM) await app.reload();
  assert.equal(await app.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), true);
  assert.equal(await app.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(15, 23, 42)");
});

test("the window opens in the middle of the screen, and keeps its least size", async (t) => {
  const app = await launch(t);
  const [left, top, width, height, screenWidth, screenHeight] = await app.evaluate(() => [
    screenX,
    screenY,
    outerWidth,
    outerHeight,
    screen.availWidth,
    screen.availHeight,
  ]);
  assert.ok(Math.abs(left - (screenWidth - width) / 2) <= 1, `${left} across, ${width} wide in ${screenWidth}`);
  assert.ok(Math.abs(top - (screenHeight - height) / 2) <= 1, `${top} down, ${height} high in ${screenHeight}`);

  await app.window.setSize(500, 380);
  await app.until(async () => {
    const size = await app.evaluate(() => [innerWidth, innerHeight]);
    return size[0] === 800 && size[1] === 560;
  }, "the least size of 800 × 560");
  await app.screenshot(`window-least-size-${CHROMIUM ? "chromium" : "webkit"}`);
});

test("the web UI runs no script but its own", async (t) => {
  const app = await launch(t);
  await app.evaluate(() => {
    document.body.append(Object.assign(document.createElement("script"), { text: "window.injected = true" }));
    document.body.insertAdjacentHTML("beforeend", '<img src="data:," onerror="window.injected = true">');
  });
  // WebKit says "Refused to execute", Chromium that the action "violates" the policy.
  const refusal = /Refused to execute|violates the following Content Security Policy/;
  await app.until(() => app.consoleErrors().filter((line) => refusal.test(line)).length === 2);
  assert.equal(await app.evaluate(() => "injected" in window), false);
});

test("a page leaves nothing of itself on the screen for the next one", async (t) => {
  const sandbox = await Sandbox.create(t);
  sandbox.setColorScheme("light");
  const [colourAt] = await Promise.all([watchDisplay(t, sandbox), sandbox.startKeyring()]);
  const app = new App(sandbox);
  await app.start();
  await app.signIn(DEMO);

  // The notebook's list reaches down to the window's foot, where the tasks page, narrower and shorter, has nothing.
  await app.open("notebook");
  const { point } = await app.waitUntil(() => {
    const list = document.querySelector(".nb-list")?.getBoundingClientRect();
    return list && { point: { x: screenX + list.left + 20, y: screenY + list.bottom - 20 } };
  });
  await app.until(() => colourAt(point) !== colourAt({ x: point.x - 30, y: point.y }), "the list on the screen");
  await app.open("tasks");
  await app.waitForText("Last sync:");
  const [red, green, blue] = (await app.evaluate(() => getComputedStyle(document.body).backgroundColor))
    .match(/\d+/g)
    .map(Number);
  await app.until(() => colourAt(point) === ((red << 16) | (green << 8) | blue), "the notebook to leave the screen");
});

test("local storage survives a restart", async (t) => {
  const app = await launch(t);
  await app.evaluate(() => localStorage.setItem("kept", "grüße"));
  await app.restart();
  assert.equal(await app.evaluate(() => localStorage.getItem("kept")), "grüße");
});

test("dialogs, links and the clipboard reach the desktop", async (t) => {
  const app = await launch(t);
  await app.evaluate(() => {
    const controls = `<button id="ask">Ask</button> <a href="file:///etc/passwd" target="_blank">Local</a>
      <a href="https://velmora.example/help?a=1&b=$(id)" target="_blank">Help</a>`;
    document.querySelector("#root").innerHTML = controls;
    document.querySelector("#ask").onclick = () => {
      window.answers = [confirm("Sure?"), confirm("Really?"), prompt("Name?")];
    };
  });

  await app.click("#ask");
  assert.equal(await app.acceptDialog(), "Sure?");
  assert.equal(await app.dismissDialog(), "Really?");
  assert.equal(await app.acceptDialog("Ada"), "Name?");
  assert.deepEqual(await app.waitUntil(() => window.answers), [true, false, "Ada"]);

  await app.clickText("Local");
  await app.clickText("Help");
  await until(() => app.sandbox.opened().length > 0);
  assert.deepEqual(app.sandbox.opened(), ["https://velmora.example/help?a=1&b=$(id)"]);
  assert.equal(await app.url(), WEB_UI);

  await app.evaluate(() => window.__TIDEWELL__.clipboard.writeText("two\nlines ✓"));
  await app.waitForClipboard("two\nlines ✓");
});

test("the window takes the first icon in the resources that is an image, or says that there is none", async (t) => {
  const icons = (sandbox) => join(sandbox.resources, "icons");
  const app = await launch(t, { prepare: (sandbox) => rmSync(icons(sandbox), { recursive: true }) });
  const noIcon = "[tidewell] Lesson 834: no Resources-dir icon resolved — window keeps Tidewell default";
  assert.ok(app.stderr.includes(noIcon));

  app.sandbox.write(join(icons(app.sandbox), "icon.png"), "not an image");
  app.sandbox.write(join(app.sandbox.resources, "icon.ico"), readFileSync(new URL(SHIPPED_ICON, import.meta.url)));
  await app.restart();
  assert.ok(!app.stderr.includes(noIcon));
});

test("a page that cannot be loaded says why, and offers the way back", async (t) => {
  const app = await launch(t);
  await app.evaluate(() => location.assign("http://127.0.0.1:28789/"));
  await app.waitForText("Connection refused");
  await app.clickText("Dashboard");
  await app.booted();
});

function signalPageProcesses(app, signal) {
  for (const pid of pageProcesses(app.process.pid)) process.kill(pid, signal);
}

const PAGE_ENDINGS = {
  // WebKit's script engine takes a SIGSEGV that came from outside for its own, and goes on.
  "a crash of the page's process": (app) => signalPageProcesses(app, "SIGABRT"),
  "a kill of the page's process": (app) => signalPageProcesses(app, "SIGKILL"),
};

for (const [ending, end] of Object.entries(PAGE_ENDINGS).filter(([, end]) => end)) {
  test(`${ending} shows what happened, and offers the way back`, async (t) => {
    const app = await launch(t);
    await end(app, t);
    await app.until(() => app.stderr.includes("[tidewell] the process that draws the page has ended unexpectedly"));
    // That ends the session of the driver.
    await app.reattach();
    await app.waitForText("The process that drew the page has ended unexpectedly.");
    await app.clickText("Dashboard");
    await app.booted();
  });
}

const OUTSIDE_THE_WEB = {
  "a local file": "file:///etc/passwd",
  "a data: address": `data:text/html,${encodeURIComponent("<p>A bare page</p>")}`,
};

test("a redirect of the chat page to an address outside the web says so, with one way back", async (t) => {
  const app = await launch(t);
  const gateway = `http://127.0.0.1:${GATEWAY_PORT}`;
  const targets = Object.values(OUTSIDE_THE_WEB);
  const redirect = (to) => (_request, response) => response.writeHead(302, { Location: to }).end();
  await servePage(t, {
    port: GATEWAY_PORT,
    html: targets.map((_, index) => `<p style="margin: 40px"><a href="/to-${index}">Away ${index}</a></p>`).join(""),
    routes: Object.fromEntries(targets.map((to, index) => [`/to-${index}`, redirect(to)])),
  });
  for (const [index, [what, to]] of Object.entries(OUTSIDE_THE_WEB).entries()) {
    await app.goto(`${gateway}/chat`);
    await app.waitFor("#__tw-back-overlay");
    // Once the driver has had its answer: WebKit ends the page's process for a redirect to a local file, and the
    // driver's session with it, and says nothing of where it led.
    const ended = !CHROMIUM && to.startsWith("file:");
    await app.evaluate(
      (link) => setTimeout(() => [...document.links].find((a) => a.text === link).click(), 50),
      `Away ${index}`,
    );
    if (ended) {
      await app.until(() => app.stderr.includes("[tidewell] the process that draws the page has ended unexpectedly"));
      await app.reattach();
    }
    const shown = await app.waitForText(/Tidewell shows only addresses of the web\./);
    assert.ok(shown.includes(ended ? `${gateway}/to-${index}` : to), `${what}: ${shown}`);
    // The chat page's overlay comes with the document's load, if at all.
    await app.waitUntil(() => document.readyState === "complete");
    const waysBack = () => ({
      toDashboard: [...document.querySelectorAll("a, #__tw-back-overlay")].filter((way) =>
        /Dashboard/.test(way.textContent),
      ).length,
      voice: document.querySelector("#vavorodo-chat-voice-btn") !== null,
    });
    assert.deepEqual(await app.evaluate(waysBack), { toDashboard: 1, voice: false }, what);
    await app.clickText("← Dashboard");
    await app.waitFor("#login-form");
  }
});

const WAYS_OUT = {
  "closing the window": [0, (app) => app.close()],
  SIGINT: [0, (app) => app.process.kill("SIGINT")],
  SIGTERM: [0, (app) => app.process.kill("SIGTERM")],
  "the page's own request": [3, (app) => app.evaluate(() => void setTimeout(() => __TIDEWELL__.process.exit(3), 50))],
};

for (const [way, [code, leave]] of Object.entries(WAYS_OUT)) {
  test(`${way} runs the exit steps`, async (t) => {
    const app = await launch(t, { keyring: false });
    await leave(app);
    assert.equal(await app.process.exited(), code);
    await until(() => app.stderr.includes("[tidewell] exit — killing launcher child"));
    assert.doesNotMatch(app.stderr, /CRITICAL/);
  });
}

test("without a display the program says so and fails", async (t) => {
  const sandbox = await Sandbox.create(t);
  const { status, stderr } = await sandbox.run(program("Tidewell"));
  assert.equal(status, 1);
  assert.match(stderr, /no display/);
});

test("without a browser, or with a window that does not exist, the program says so and fails", async (t) => {
  const sandbox = await Sandbox.create(t);
  const run = (env) => sandbox.run(program("Tidewell"), [], { env });
  const missing = await run({ TIDEWELL_WINDOW: "chromium", TIDEWELL_BROWSER: "/nonexistent/chromium" });
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /^\[tidewell\] no browser found: .*apt install chromium/m);
  assert.match(missing.stderr, /exit — killing launcher child/);
  assert.match(sandbox.read(".config/Tidewell/tidewell.log"), /no browser found/);

  const unknown = await run({ TIDEWELL_WINDOW: "qt" });
  assert.equal(unknown.status, 1);
  assert.match(unknown.stderr, /TIDEWELL_WINDOW=qt names no window: it is "webkit" \(the default\) or "chromium"/);
});

test("a start that fails before the window says why in a dialog, on standard error and in the log, and fails", async (t) => {
  const sandbox = await Sandbox.create(t);
  await sandbox.startDisplay();
  mkdirSync(join(sandbox.configDir, "chat.json"), { recursive: true });
  const desktop = sandbox.start(program("Tidewell"), [], {
    env: { TIDEWELL_WINDOW: CHROMIUM ? "chromium" : "webkit" },
  });

  // The dialog is GTK's on either backend, and the program waits for it to close.
  await desktop.until(() => /Tidewell could not start: .*chat\.json.*/.test(desktop.stderr), "the cause");
  assert.match(sandbox.read(".config/Tidewell/tidewell.log"), /error while building the application: .*chat\.json/);
  assert.equal(desktop.status, undefined, "the program waits for the dialog");
  await sandbox.closeErrorDialog(desktop);
  assert.equal(await desktop.exited(), 1);
});
