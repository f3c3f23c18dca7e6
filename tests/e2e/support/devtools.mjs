// The window on the Chromium backend, driven over the DevTools protocol. Only `--automation` opens the port for it.

import { rmSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";

/** Where the browser writes the port that `--automation` opened: its own profile folder. */
export const activePortFile = (sandbox) => join(sandbox.dataDir, "webview", "chromium", "DevToolsActivePort");

/** Starts a program whose window is drawn by Chromium, with `--automation`, and attaches to that window. */
export async function startDevTools(sandbox, file, env) {
  rmSync(activePortFile(sandbox), { force: true }); // Left by the last start.
  const process = sandbox.start(file, ["--automation"], { env: { TIDEWELL_WINDOW: "chromium", ...env } });
  return attachDevTools(sandbox, process);
}

/** Attaches to the window that `process` opens next: remove `activePortFile` before its browser starts. */
export async function attachDevTools(sandbox, process) {
  const portFile = activePortFile(sandbox);
  const [port, path] = await process.until(() => readActivePort(sandbox, portFile), "the DevTools port");
  // As Tidewell set the browser up: Playwright would otherwise take its downloads, among others, for its own.
  const browser = await chromium.connectOverCDP(`ws://127.0.0.1:${port}${path}`, { noDefaults: true });
  const page = await process.until(() => browser.contexts()[0]?.pages()[0], "the window's page");
  // Else Playwright would give the page a light scheme of its own, in place of the one that the window follows, until
  // the window's next document.
  await page.emulateMedia({ colorScheme: "no-override" });
  const session = await page.context().newCDPSession(page);
  // The one that is kept, so that the page has the focus, as the window on the screen would.
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
  const window = new DevToolsWindow(process, page, session);
  window.reattach = () => attachDevTools(sandbox, process);
  return window;
}

/** The port and path of the browser's endpoint, once it has written them whole. */
function readActivePort(sandbox, file) {
  const [port, path] = sandbox.read(file).split("\n");
  return path?.startsWith("/devtools/browser/") && [port, path];
}

/** Runs `fn` with the arguments spread, as WebDriver does, where `evaluate` of Playwright takes one argument. */
function spreading(fn) {
  return new Function(`return (args) => (${fn})(...args)`)();
}

/** What `Page` needs of a window, over the DevTools protocol. See `WebDriverWindow` for the other backend. */
class DevToolsWindow {
  #errors = [];
  #dialogs = [];
  #dialogOpened = () => {};

  constructor(process, page, session) {
    this.process = process;
    this.page = page;
    this.session = session;
    // In the form in which WebKit writes them to standard error, so that a test reads them alike on both backends.
    page.on("console", (message) => {
      if (message.type() === "error") this.#errors.push(`CONSOLE ERROR ${message.text()}`);
    });
    page.on("pageerror", (error) => this.#errors.push(`CONSOLE ERROR ${error.message}`));
    // Held until a test answers it, as WebDriver holds them; Playwright would dismiss one that nobody listens for.
    page.on("dialog", (dialog) => {
      this.#dialogs.push(dialog);
      this.#dialogOpened();
    });
  }

  /** Until `action` is done, or has opened a dialog, which holds it up until a test answers that. */
  async #untilDialog(action) {
    const opened = new Promise((resolve) => {
      this.#dialogOpened = resolve;
    });
    const done = action();
    done.catch(() => {}); // Once a dialog has opened, whatever becomes of the rest.
    await Promise.race([done, opened]);
  }

  /** As JSON, as WebDriver gives it. */
  async evaluate(fn, ...args) {
    const result = await this.page.evaluate(spreading(fn), args);
    return result === undefined ? null : JSON.parse(JSON.stringify(result));
  }

  /** An element that `fn` returns, as a handle that `evaluate` and `click` take; null for none. */
  async element(fn, ...args) {
    return (await this.page.evaluateHandle(spreading(fn), args)).asElement();
  }

  /** At the middle of the element, as WebDriver clicks. */
  async click(element) {
    const box = await element.boundingBox();
    if (box === null) throw new Error("the element has no box to click");
    await this.clickAt({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
  }

  clickAt({ x, y }) {
    return this.#untilDialog(() => this.page.mouse.click(x, y));
  }

  moveTo({ x, y }) {
    return this.page.mouse.move(x, y);
  }

  strike(chords) {
    return this.#untilDialog(() => this.#strike(chords));
  }

  async #strike(chords) {
    const { keyboard } = this.page;
    for (const keys of chords) {
      // A character outside the keyboard's layout has no key to press, and is typed.
      if (keys.length === 1 && [...keys[0]].length === 1 && !/^[\x20-\x7e]$/.test(keys[0])) {
        await keyboard.type(keys[0]);
        continue;
      }
      for (const key of keys) await keyboard.down(key);
      for (const key of [...keys].reverse()) await keyboard.up(key);
    }
  }

  dialogMessage() {
    if (this.#dialogs.length === 0) throw new Error("no dialog is open");
    return this.#dialogs[0].message();
  }

  answerDialog(accept, answer) {
    const dialog = this.#dialogs.shift();
    return accept ? dialog.accept(answer) : dialog.dismiss();
  }

  url() {
    return this.page.url();
  }

  async goto(url) {
    await this.page.goto(url);
  }

  async reload() {
    await this.page.reload();
  }

  /** The window's outer size, for the page's size to be `width` by `height`. */
  async setSize(width, height) {
    const [frameWidth, frameHeight] = await this.evaluate(() => [outerWidth - innerWidth, outerHeight - innerHeight]);
    const { windowId } = await this.session.send("Browser.getWindowForTarget");
    const bounds = { width: width + frameWidth, height: height + frameHeight };
    await this.session.send("Browser.setWindowBounds", { windowId, bounds });
  }

  /** The page as the window shows it, as a PNG. */
  async screenshot() {
    const { data } = await this.session.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  consoleErrors() {
    return [...this.#errors];
  }

  /** Closes the window's page, as its close button does. */
  async close() {
    // The program may be gone before it has answered.
    await this.page.close().catch(() => {});
  }
}
