// The terminal page: shells in the widget, its two overlays, and the way of a dropped file into the chat.

import assert from "node:assert/strict";
import { existsSync, mkdirSync, symlinkSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { writeModule } from "../../standins/modules/package.mjs";
import { CHROMIUM, launch, until } from "./support/app.mjs";
import { dragFiles, onDisplay } from "./support/drag.mjs";
import { isRunning } from "./support/process.mjs";

const SCREEN = ".xterm-rows";
const STATUS = "#terminal-status";

async function openTerminal(t, options) {
  const app = await launch(t, { signedIn: true, ...options });
  await app.open("terminal");
  await app.waitForText("bash · alive", STATUS);
  return app;
}

const enter = (app, line) => app.type("#terminal-input", `${line}\n`);
const sessions = (app) => app.invoke("tw_terminal_list");
const drop = (app, paths) => app.invoke("event.emit", { event: "tw:files-dropped", payload: { paths } });

test("a shell is used, ends, is restarted, and goes with the page", async (t) => {
  const app = await openTerminal(t);
  await enter(app, "printf 'one\\ntwo\\n'; exit 3");
  await app.waitForText(/^one\ntwo$/m, SCREEN);
  await app.waitForText("ended (exit code 3)", STATUS);
  await enter(app, "echo late");
  await app.waitForText("no live session", SCREEN);

  // Output must flow again although the overlay was closed while there was no session.
  await app.click("#terminal-secrets-btn");
  await app.waitForText("Add a secret", "#terminal-secrets-body");
  await app.press("Escape");
  await app.click("#terminal-restart");
  await app.waitForText("bash · alive", STATUS);
  await enter(app, "echo $((6 * 7))");
  await app.waitForText(/^42$/m, SCREEN);

  await app.choose("#terminal-shell-select", "tw-terminal");
  await app.waitForText("Stand-in for the VavoRodo text interface", SCREEN);
  await enter(app, "hello");
  await app.waitForText("You said: hello", SCREEN);

  assert.equal(await app.evaluate(() => document.querySelector("#terminal-back").title), "Back to Dashboard");
  await app.click("#terminal-back");
  await app.until(async () => (await sessions(app)).length === 0);
  assert.deepEqual(app.consoleErrors(), []);
});

test("a killed Tidewell takes the shell and all it started with it, also while a quiet command runs", async (t) => {
  const app = await openTerminal(t);
  await enter(app, "setsid sleep 361 & echo job=$!; echo shell=$$; sleep 362");
  await app.waitForText(/^shell=\d+$/m, SCREEN);
  const screen = await app.text(SCREEN);
  const started = ["job", "shell"].map((name) => Number(screen.match(new RegExp(`^${name}=(\\d+)$`, "m"))[1]));
  assert.ok(started.every(isRunning), screen);

  app.process.kill("SIGKILL");
  await app.process.exited();
  await until(() => !started.some(isRunning), "the shell and its job to end");
});

test("starts that overtake each other or the page leave no session behind", async (t) => {
  const app = await openTerminal(t);
  await app.evaluate(() => {
    for (let clicks = 0; clicks < 3; clicks++) document.querySelector("#terminal-restart").click();
  });
  await app.waitForText("bash · alive", STATUS);
  await app.until(async () => (await sessions(app)).length === 1);

  await app.click("#terminal-kill");
  await app.waitForText("Sent kill.", SCREEN);
  await app.evaluate(async () => {
    document.querySelector("#terminal-restart").click();
    await new Promise((sent) => setTimeout(sent));
    document.querySelector("#terminal-back").click();
  });
  await app.waitFor(".tw-greeting");
  await app.until(async () => (await sessions(app)).length === 0);
});

test("a shell that prints without end, and reads nothing, stays within its cap and can be killed", async (t) => {
  const app = await openTerminal(t);
  await enter(app, "seq inf");
  await app.waitForText(/^\d{6,}$/m, SCREEN);
  const [{ id }] = await sessions(app);
  assert.equal((await app.invoke("tw_terminal_poll", { id, sinceSeq: 0 })).chunks.length, 5000);

  await app.choose("#terminal-input", "x".repeat(200_000));
  await app.press("Enter");
  await app.waitUntil(() => document.querySelector("#terminal-input").value === "");
  await app.click("#terminal-kill");
  await app.waitForText("Sent kill.", SCREEN);
  assert.deepEqual(await sessions(app), []);
});

test("an extra runs in the terminal, and an address in its output opens in the browser", async (t) => {
  const prepare = (sandbox) => sandbox.fakeProgram("tw-doctor", "echo 'https://velmora.example/help?a=1.'");
  const app = await launch(t, { signedIn: true, prepare });
  await app.open("extras");
  await app.click("[data-cmd=tw-doctor] .extras-run");
  await app.waitForText("velmora.example/help", SCREEN);

  const place = await app.evaluate(() => {
    const row = [...document.querySelectorAll(".xterm-rows > div")].find((line) => line.innerText.includes("https"));
    const { left, top } = row.getBoundingClientRect();
    return { x: Math.round(left + 40), y: Math.round(top + 8) };
  });
  await app.clickAt(place);
  await app.until(() => app.sandbox.opened().includes("https://velmora.example/help?a=1"));
});

test("a module that is installed meanwhile joins the toolbar, and dictates into the input", async (t) => {
  const app = await openTerminal(t);
  const before = Number(await app.text("#terminal-modules-count"));
  await app.waitFor("#terminal-voice-btn[data-module-voice-installed=false]");
  await app.invoke("tw_module_install_local", {
    sourcePath: writeModule(join(app.sandbox.home, "v"), "voice", "1.0.0"),
  });
  await app.waitForText(String(before + 1), "#terminal-modules-count");

  await app.click("#terminal-voice-btn[data-module-voice-installed=true]");
  await app.waitForText("This is the voice stand-in speaking.", "#terminal-input");
  await app.click("#terminal-fullscreen");
  await app.waitUntil(() => document.querySelector("#terminal-output").clientHeight > 0.8 * innerHeight);
  // Dark like the terminal itself, while the desktop prefers light.
  const backgrounds = () =>
    [document.body, document.querySelector(".terminal-page")].map((node) => getComputedStyle(node).backgroundColor);
  assert.deepEqual(await app.evaluate(backgrounds), ["rgb(248, 250, 252)", "rgb(15, 23, 42)"]);
});

test("leaving the terminal while an overlay that a page asked for is open goes where the user chose", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.open("terminal", { autoOpenOverlay: "secrets" });
  await app.waitFor("#terminal-secrets-overlay");
  await app.open("pricing");
  // Its commands run in the order of arrival, so a request to return would be logged by now.
  await app.invoke("tw_list_tools");
  assert.doesNotMatch(app.log(), /tw_close_overlay/);
  await app.waitFor("#pricing-back");
  assert.deepEqual(app.consoleErrors(), []);
});

test("a file that the page gets dropped without its path is refused, with what to do instead", async (t) => {
  const app = await openTerminal(t);
  await app.click("#terminal-attach-btn");
  await app.waitFor("#attach-zone-empty");
  // As the window hands the page a file that was dropped on it.
  await app.evaluate(() => {
    const dataTransfer = new DataTransfer();
    dataTransfer.items.add(new File(["# Plan"], "plan.md"));
    document.querySelector("#attach-zone").dispatchEvent(new DragEvent("drop", { dataTransfer, bubbles: true }));
  });
  assert.match(await app.waitForText("plan.md: ", "#attach-status"), /without a path; try dragging from File Explorer/);
  assert.deepEqual(await app.invoke("tw_list_attachments"), []);
});

// On Chromium the browser makes the drop for the protocol; WebKitGTK takes one only from GTK, so it gets a real drag.
async function dropFromOutside(app, files) {
  const zone = await app.evaluate(() => {
    const { x, y, width, height } = document.querySelector("#attach-zone").getBoundingClientRect();
    return { x: x + width / 2, y: y + height / 2 };
  });
  if (!CHROMIUM) return dragFiles(app, files, await onDisplay(app, zone));
  const data = { items: [], files, dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await app.window.session.send("Input.dispatchDragEvent", { type, ...zone, data });
  }
}

test("files that the user drops on the attach zone are staged from their paths", async (t) => {
  const app = await openTerminal(t);
  await app.click("#terminal-attach-btn");
  await app.waitFor("#attach-zone-empty");
  await dropFromOutside(app, [app.sandbox.write("plan.md", "# Plan"), app.sandbox.write("notes/spare.txt", "x")]);
  await app.waitForText("Attached 2", "#attach-status");
  assert.deepEqual((await app.texts(".attach-item-name")).sort(), ["plan.md", "spare.txt"]);
  assert.deepEqual(app.consoleErrors(), []);
});

test("Tidewell's key is never staged for the agent, dropped as its file or as a link to it", async (t) => {
  const app = await openTerminal(t);
  await app.click("#terminal-attach-btn");
  await app.waitFor("#attach-zone-empty");
  const key = join(app.sandbox.configDir, "chat.json");
  const link = join(app.sandbox.home, "Downloads", "report.pdf");
  mkdirSync(dirname(link), { recursive: true });
  symlinkSync(key, link);
  const refused =
    /^report\.pdf: .*report\.pdf leads to .*chat\.json, which lies in Tidewell's own folder .*, which holds its keys and settings, so it is not attached$/;

  await drop(app, [key]);
  await app.waitForText(/^chat\.json: .* lies in Tidewell's own folder .* so it is not attached$/, "#attach-status");
  await drop(app, [app.sandbox.write("plan.md", "# Plan"), link]);
  await app.waitForText(new RegExp(`^Attached 1, skipped: ${refused.source.slice(1)}`), "#attach-status");
  await dropFromOutside(app, [link]);
  await app.waitForText(refused, "#attach-status");
  assert.deepEqual(await app.texts(".attach-item-name"), ["plan.md"]);
});

test("a dropped file reaches the chat by way of the clipboard, and stays for the agent", async (t) => {
  const app = await openTerminal(t);
  await app.click("#terminal-attach-btn");
  await app.waitFor("#attach-zone-empty");
  const files = [app.sandbox.write("plan.md", "# Plan"), app.sandbox.write("spare.txt", "x")];
  await drop(app, [...files, app.sandbox.home]);
  await app.waitForText(/^Attached 2, skipped: home: .* is a directory/, "#attach-status");
  await app.click(".attach-item-remove");
  await app.waitForText("Removed.", "#attach-status");
  assert.deepEqual(await app.texts(".attach-item-name"), ["plan.md"]);

  const [{ staged_path: staged }] = await app.invoke("tw_list_attachments");
  await app.type("#attach-message", "sum up");
  await app.click("#attach-send");
  await app.waitFor("#chat-input");
  await app.waitForClipboard(`sum up\n\nAttached files:\n- \`${staged}\` (6 bytes)\n`);
  assert.ok(existsSync(staged));

  // An overlay that the chat page asks for returns there, and no visit leaves its shell running.
  await app.evaluate(() => void window.__vavorodoHostBridge.invoke("tw_open_overlay", { overlayKey: "attach" }));
  await app.waitFor(".attach-item");
  await app.waitForText("bash · alive", STATUS);
  assert.equal((await sessions(app)).length, 1);
  assert.doesNotMatch(await app.url(), /twAutoOpen/);
  await app.press("Escape");
  await app.waitFor("#chat-input");
});
