import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startDevTools } from "./devtools.mjs";
import { ROOT } from "./sandbox.mjs";
import { within } from "./wait.mjs";
import { startAutomated } from "./webdriver.mjs";

/** The window's backend, as `TIDEWELL_WINDOW` chooses it for the program. */
export const CHROMIUM = process.env.TIDEWELL_WINDOW === "chromium";

/** Runs in the page: the visible, enabled element that matches, and holds `text` when one is given. */
function findTarget(selector, text) {
  // A click would miss what is still sliding into place.
  const sliding = (element) => element.getAnimations().length > 0;
  if ([...document.querySelectorAll(".modal, .tw-toast")].some(sliding)) return null;

  const usable = (element) => element.getClientRects().length > 0 && !element.closest(":disabled");
  const matches = [...document.querySelectorAll(selector)].filter(usable);
  if (text === null) return matches[0];

  const names = (element) => [element.innerText?.trim(), element.ariaLabel, element.title].filter(Boolean);
  const holding = matches
    .flatMap((scope) => [scope, ...scope.querySelectorAll("*")])
    .filter((element) => usable(element) && names(element).some((name) => name.includes(text)));
  const innermost = holding.filter((outer) => !holding.some((inner) => inner !== outer && outer.contains(inner)));
  const isControl = (element) => element.closest("button, a, label, summary, [role=button]") !== null;
  const rank = (element) => 2 * isControl(element) + names(element).includes(text);
  const best = innermost.sort((a, b) => rank(b) - rank(a))[0];
  // The text of a disabled button is also its container's: that is no target.
  const disabled = [...(best?.querySelectorAll(":disabled") ?? [])];
  return disabled.some((element) => element.innerText.includes(text)) ? null : best;
}

/** Runs in the page: whether a click would reach `target`. A toast in the way is dismissed, as a user would. */
function clearWayTo(target) {
  target.scrollIntoView({ block: "nearest", inline: "nearest" });
  const { left, top, width, height } = target.getBoundingClientRect();
  const toast = document.elementFromPoint(left + width / 2, top + height / 2)?.closest(".tw-toast");
  if (!toast || toast.contains(target)) return true;
  toast.querySelector(".tw-toast-dismiss").click();
  return false;
}

/**
 * A window under the control of WebDriver (WebKitGTK) or of the DevTools protocol (Chromium). Whatever needs an element
 * waits until it is there.
 */
export class Page {
  constructor(sandbox) {
    this.sandbox = sandbox;
  }

  /** Starts the program, with `--automation`, on the backend that `env` or the test's environment names. */
  async attach(file, env) {
    const chromium = (env?.TIDEWELL_WINDOW ?? process.env.TIDEWELL_WINDOW) === "chromium";
    this.window = await (chromium ? startDevTools : startAutomated)(this.sandbox, file, env);
    this.process = this.window.process;
  }

  /** Attaches anew to the same window, as after its page's process has ended, which ends a session of the driver. */
  async reattach() {
    this.window = await this.window.reattach();
  }

  /** Runs a function, which may be asynchronous, in the page. It sees only its arguments; they travel as JSON. */
  evaluate(fn, ...args) {
    return this.window.evaluate(fn, ...args);
  }

  /** Repeats `probe` until its result is truthy. On failure the error tells what the window showed. */
  async until(probe, what = String(probe)) {
    try {
      return await this.process.until(probe, what);
    } catch (error) {
      const shown = await within(
        this.evaluate(() => document.body.innerText).catch(() => "(nothing)"),
        5_000,
        "(nothing: the window does not answer)",
      );
      throw new Error(`${error.message}\n--- on screen:\n${shown}\n--- console:\n${this.consoleErrors().join("\n")}`);
    }
  }

  /** Waits until a function that runs in the page returns something truthy. */
  waitUntil(fn, ...args) {
    return this.until(() => this.evaluate(fn, ...args), String(fn));
  }

  /** The rendered text of every visible match, now. For a field, its value. */
  texts(selector) {
    return this.evaluate(
      (query) =>
        [...document.querySelectorAll(query)]
          .filter((element) => element.getClientRects().length > 0)
          .map((element) => (element.matches("input, textarea, select") ? element.value : element.innerText) ?? "")
          .map((text) => text.trim()),
      selector,
    );
  }

  /** Waits for a visible match, and returns its text. */
  async text(selector = "body") {
    return (await this.waitFor(selector))[0];
  }

  waitFor(selector) {
    return this.until(() => this.texts(selector).then((texts) => texts.length > 0 && texts), selector);
  }

  waitGone(selector) {
    return this.until(async () => (await this.texts(selector)).length === 0, `${selector} to go`);
  }

  /** Waits until a match of `within` shows `text` (a part of its text, or a RegExp), and returns its whole text. */
  waitForText(text, within = "body") {
    const shows = (shown) => (text instanceof RegExp ? text.test(shown) : shown.includes(text));
    return this.until(async () => (await this.texts(within)).find(shows), `"${text}" in ${within}`);
  }

  click(selector) {
    return this.#act(selector, null);
  }

  /** Clicks by text, label or title: a control before other text, and a whole match before a partial one. */
  clickText(text, within = "body") {
    return this.#act(within, text);
  }

  /** Presses and releases the mouse's main button at a point of the page, whatever is there. */
  clickAt(point) {
    return this.window.clickAt(point);
  }

  /** Moves the mouse to a point of the page, pressing nothing: no gesture of the user's. */
  moveTo(point) {
    return this.window.moveTo(point);
  }

  /** Replaces the content of a field by typing. */
  async type(selector, text) {
    await this.#act(selector, null);
    await this.press("Control+a", "Backspace");
    await this.keys(text);
  }

  /** Sets a field that is not typed into (a select, a date), as a user's choice would. */
  async choose(selector, value) {
    await this.waitFor(selector);
    await this.evaluate(
      (query, chosen) => {
        const field = document.querySelector(query);
        field.value = chosen;
        for (const type of ["input", "change"]) field.dispatchEvent(new Event(type, { bubbles: true }));
      },
      selector,
      value,
    );
  }

  /** Types into whatever has the focus; "\n" is Enter. */
  keys(text) {
    return this.window.strike([...text].map((character) => [character === "\n" ? "Enter" : character]));
  }

  /** Presses keys and chords, one after the other: `press("Control+k", "ArrowDown", "Enter")`. */
  press(...chords) {
    return this.window.strike(chords.map((chord) => chord.split("+")));
  }

  /** Accepts the open alert, confirm or prompt dialog, with `answer` for a prompt, and returns its message. */
  async acceptDialog(answer) {
    const message = await this.#dialogMessage();
    await this.window.answerDialog(true, answer);
    return message;
  }

  async dismissDialog() {
    const message = await this.#dialogMessage();
    await this.window.answerDialog(false);
    return message;
  }

  url() {
    return this.window.url();
  }

  goto(url) {
    return this.window.goto(url);
  }

  /** Loads the current document again, as F5 does. */
  reload() {
    return this.window.reload();
  }

  async resize(width, height) {
    await this.window.setSize(width, height);
    await this.waitUntil((w, h) => innerWidth === w && innerHeight === h, width, height);
  }

  /** "light" or "dark". */
  async setColorScheme(scheme) {
    this.sandbox.setColorScheme(scheme);
    await this.waitUntil((wanted) => matchMedia(`(prefers-color-scheme: ${wanted})`).matches, scheme);
  }

  /** Saves the page as build/screenshots/NAME.png, and returns that path. */
  async screenshot(name) {
    await this.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
    await sleep(300); // The longest transition of the theme.
    const file = resolve(ROOT, "build", "screenshots", `${name}.png`);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, await this.window.screenshot());
    return file;
  }

  /** Four screenshots: light and dark, at the smallest size and at the first size. */
  async screenshots(name) {
    for (const scheme of ["dark", "light"]) {
      await this.setColorScheme(scheme);
      await this.resize(800, 560);
      await this.screenshot(`${name}-${scheme}-small`);
      await this.resize(1200, 820);
      await this.screenshot(`${name}-${scheme}`);
    }
  }

  /** The console's errors since the start: logged ones, uncaught exceptions, and refusals by the page's policy. */
  consoleErrors() {
    return this.window.consoleErrors();
  }

  /** Closes the window as its close button does, and returns the exit code. */
  async close() {
    await this.window.close();
    return this.process.exited();
  }

  #act(selector, text) {
    const attempt = async () => {
      const found = await this.window.element(findTarget, selector, text);
      if (!found || !(await this.evaluate(clearWayTo, found))) return null;
      await this.window.click(found);
      return true;
    };
    return this.until(attempt, text === null ? selector : `"${text}" in ${selector}`);
  }

  async #dialogMessage() {
    return (await this.until(async () => [await this.window.dialogMessage()], "a dialog"))[0];
  }
}
