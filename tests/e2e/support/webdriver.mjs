// The window on WebKitGTK, driven over WebDriver.

import { freePort, listens } from "./process.mjs";

const REQUEST_LIMIT_MS = 150_000;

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

async function request(method, url, body) {
  const signal = AbortSignal.timeout(REQUEST_LIMIT_MS);
  try {
    const response = await fetch(url, { method, body: body && JSON.stringify(body), signal });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver: ${value.error} ${value.message}`);
    return value;
  } catch (error) {
    if (error.name !== "TimeoutError") throw error;
    const command = new URL(url).pathname.replace(/^\/session\/[^/]+/, "");
    throw new Error(`WebDriver: ${method} ${command || "/session"} had no answer in ${REQUEST_LIMIT_MS / 1000} s`);
  }
}

/**
 * Starts a program that has a WebKitGTK window, and attaches WebDriver to it. The program is our child, not the
 * driver's, so that tests can signal it and see its output and exit code.
 */
export async function startAutomated(sandbox, file, env) {
  const target = await freePort();
  const process = sandbox.start(file, ["--automation"], {
    env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${target}` },
  });
  await process.until(() => listens(target), "the window");

  const port = await freePort();
  const driver = sandbox.start("WebKitWebDriver", [`--port=${port}`, `--target=127.0.0.1:${target}`]);
  await driver.until(() => listens(port), "WebKitWebDriver");
  process.child.on("exit", () => driver.kill());

  return openSession(process, `http://127.0.0.1:${port}/session`);
}

/** A new session of the driver at `sessions`, on the window of `process`. */
async function openSession(process, sessions) {
  const alwaysMatch = { unhandledPromptBehavior: "ignore", timeouts: { script: REQUEST_LIMIT_MS } };
  const { sessionId } = await process.until(
    () => request("POST", sessions, { capabilities: { alwaysMatch } }),
    "a WebDriver session",
  );
  const window = new WebDriverWindow(process, (method, path, body) =>
    request(method, `${sessions}/${sessionId}${path}`, body),
  );
  // The driver holds one session at a time, also one whose page has gone.
  window.reattach = async () => {
    await window.send("DELETE", "").catch(() => {});
    return openSession(process, sessions);
  };
  return window;
}

/** What `Page` needs of a window, over WebDriver. See `DevToolsWindow` for the other backend. */
class WebDriverWindow {
  constructor(process, send) {
    this.process = process;
    this.send = send;
  }

  evaluate(fn, ...args) {
    return this.send("POST", "/execute/sync", { script: `return (${fn})(...arguments)`, args });
  }

  /** An element that `fn` returns, as a reference that `evaluate` and `click` take; null for none. */
  element(fn, ...args) {
    return this.evaluate(fn, ...args);
  }

  click(element) {
    return this.send("POST", `/element/${Object.values(element)[0]}/click`, {});
  }

  /** A press and release of the main button at a point of the page. */
  clickAt({ x, y }) {
    const steps = [
      { type: "pointerMove", x, y },
      ...["Down", "Up"].map((way) => ({ type: `pointer${way}`, button: 0 })),
    ];
    return this.send("POST", "/actions", { actions: [{ type: "pointer", id: "mouse", actions: steps }] });
  }

  moveTo({ x, y }) {
    return this.send("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", actions: [{ type: "pointerMove", x, y }] }],
    });
  }

  /** Each chord is a list of key names or characters, pressed together. */
  async strike(chords) {
    const actions = chords.flatMap((names) => {
      const keys = names.map((key) => KEYS[key] ?? key);
      return [
        ...keys.map((value) => ({ type: "keyDown", value })),
        ...keys.map((value) => ({ type: "keyUp", value })).reverse(),
      ];
    });
    if (actions.length > 0) await this.send("POST", "/actions", { actions: [{ type: "key", id: "keys", actions }] });
  }

  /** The open dialog's message; throws while there is none. */
  dialogMessage() {
    return this.send("GET", "/alert/text");
  }

  async answerDialog(accept, answer) {
    if (answer !== undefined) await this.send("POST", "/alert/text", { text: answer });
    await this.send("POST", accept ? "/alert/accept" : "/alert/dismiss", {});
  }

  url() {
    return this.send("GET", "/url");
  }

  goto(url) {
    return this.send("POST", "/url", { url });
  }

  reload() {
    return this.send("POST", "/refresh", {});
  }

  setSize(width, height) {
    return this.send("POST", "/window/rect", { width, height });
  }

  /** The page as the window shows it, as a PNG. */
  async screenshot() {
    return Buffer.from(await this.send("GET", "/screenshot"), "base64");
  }

  /** WebKit writes the console's messages to standard error. */
  consoleErrors() {
    return this.process.stderr.split("\n").filter((line) => /CONSOLE (\w+ )?ERROR/.test(line));
  }

  /** Asks the window to close as its close button does. */
  close() {
    // The program may be gone before it has answered.
    return this.send("DELETE", "/window").catch(() => {});
  }
}
