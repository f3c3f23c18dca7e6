import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { ROOT } from "./sandbox.mjs";
import { startAutomated } from "./webdriver.mjs";

const KEYS = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE006",
  Shift: "\uE008",
  Control: "\uE009",
  Alt: "\uE00A",
  Escape: "\uE00C",
  Space: "\uE00D",
  End: "\uE010",
  Home: "\uE011",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Delete: "\uE017",
};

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

/** A window under WebDriver's control. Whatever needs an element waits until it is there. */
export class Page {
  constructor(sandbox) {
    this.sandbox = sandbox;
  }

  /** Starts the program. Afterwards `process` is that program, and `send(method, path, body)` speaks WebDriver. */
  async attach(file, env) {
    Object.assign(this, await startAutomated(this.sandbox, file, env));
  }

  /** Runs a function, which may be asynchronous, in the page. It sees only its arguments; they travel as JSON. */
  evaluate(fn, ...args) {
    return this.send("POST", "/execute/sync", { script: `return (${fn})(...arguments)`, args });
  }

  /** Repeats `probe` until its result is truthy. On failure the error tells what the window showed. */
  async until(probe, what = String(probe)) {
    try {
      return await this.process.until(probe, what);
    } catch (error) {
      const shown = await this.evaluate(() => document.body.innerText).catch(() => "(nothing)");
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
    return this.#act(selector, null, (element) => this.send("POST", `${element}/click`, {}));
  }

  /** Clicks by text, label or title: a control before other text, and a whole match before a partial one. */
  clickText(text, within = "body") {
    return this.#act(within, text, (element) => this.send("POST", `${element}/click`, {}));
  }

  /** Replaces the content of a field by typing. */
  async type(selector, text) {
    await this.#act(selector, null, (element) => this.send("POST", `${element}/click`, {}));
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
    return this.#strike([...text].map((character) => [character === "\n" ? KEYS.Enter : character]));
  }

  /** Presses keys and chords, one after the other: `press("Control+k", "ArrowDown", "Enter")`. */
  press(...chords) {
    return this.#strike(chords.map((chord) => chord.split("+").map((key) => KEYS[key] ?? key)));
  }

  /** Accepts the open alert, confirm or prompt dialog, with `answer` for a prompt, and returns its message. */
  async acceptDialog(answer) {
    const message = await this.#dialogMessage();
    if (answer !== undefined) await this.send("POST", "/alert/text", { text: answer });
    await this.send("POST", "/alert/accept", {});
    return message;
  }

  async dismissDialog() {
    const message = await this.#dialogMessage();
    await this.send("POST", "/alert/dismiss", {});
    return message;
  }

  url() {
    return this.send("GET", "/url");
  }

  goto(url) {
    return this.send("POST", "/url", { url });
  }

  async resize(width, height) {
    await this.send("POST", "/window/rect", { width, height });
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
    writeFileSync(file, await this.send("GET", "/screenshot"), "base64");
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
    return this.process.stderr.split("\n").filter((line) => /CONSOLE (\w+ )?ERROR/.test(line));
  }

  /** Closes the window as its close button does, and returns the exit code. */
  async close() {
    // The program may be gone before it has answered.
    await this.send("DELETE", "/window").catch(() => {});
    return this.process.exited();
  }

  #act(selector, text, action) {
    const attempt = async () => {
      const found = await this.evaluate(findTarget, selector, text);
      if (!found || !(await this.evaluate(clearWayTo, found))) return null;
      await action(`/element/${Object.values(found)[0]}`);
      return found;
    };
    return this.until(attempt, text === null ? selector : `"${text}" in ${selector}`);
  }

  async #strike(chords) {
    const actions = chords.flatMap((keys) => [
      ...keys.map((value) => ({ type: "keyDown", value })),
      ...keys.map((value) => ({ type: "keyUp", value })).reverse(),
    ]);
    if (actions.length > 0) await this.send("POST", "/actions", { actions: [{ type: "key", id: "keys", actions }] });
  }

  async #dialogMessage() {
    return (await this.until(async () => [await this.send("GET", "/alert/text")], "a dialog"))[0];
  }
}
