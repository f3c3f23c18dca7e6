import { join } from "node:path";
import { DEMO } from "../../../standins/cloud/server.mjs";
import { CHROMIUM, Page } from "./page.mjs";
import { program, Sandbox } from "./sandbox.mjs";

export { DEMO, FREE } from "../../../standins/cloud/server.mjs";
export { CHROMIUM } from "./page.mjs";
export { program, Sandbox } from "./sandbox.mjs";
export { until } from "./wait.mjs";

/** The web UI's origin, which differs between the window's backends. */
export const WEB_UI_ORIGIN = CHROMIUM ? "https://tidewell.localhost" : "tidewell://localhost";
export const WEB_UI = `${WEB_UI_ORIGIN}/index.html`;

/**
 * Starts Tidewell in a new sandbox and waits for its first page. All of it ends with the test `t`.
 *
 * - `signedIn`: true for the demo account, or another `{ email, password }`
 * - `env`: further environment variables
 * - `keyring`: false for a desktop without a credential store
 * - `prepare(sandbox)`: runs before the program starts, to lay out files or to set the cloud up
 */
export async function launch(t, { signedIn = false, env, keyring = true, prepare } = {}) {
  const sandbox = await Sandbox.create(t);
  sandbox.setColorScheme("light");
  await Promise.all([sandbox.startDisplay(), keyring && sandbox.startKeyring()]);
  await prepare?.(sandbox);

  const app = new App(sandbox, env);
  await app.start();
  if (signedIn) await app.signIn(signedIn === true ? DEMO : signedIn);
  return app;
}

export class App extends Page {
  executable = program("Tidewell");

  constructor(sandbox, env) {
    super(sandbox);
    this.cloud = sandbox.cloud;
    this.env = env;
  }

  get stderr() {
    return this.process.stderr;
  }

  /** The application's log file. */
  log() {
    return this.sandbox.read(join(this.sandbox.configDir, "tidewell.log"));
  }

  /** The process id of the gateway that was started last. */
  gatewayId() {
    return Number([...this.log().matchAll(/node vavorodo pid=(\d+)/g)].at(-1)[1]);
  }

  async start() {
    await this.attach(this.executable, this.env);
    await this.booted();
  }

  /** Closes the window and starts again, with the same home, keyring and cloud. */
  async restart() {
    await this.close();
    await this.start();
  }

  /** Waits until the web UI has left its splash. */
  booted() {
    return this.waitUntil(() => document.querySelector("#root > *") && !document.querySelector("#root > .splash"));
  }

  /** Signs in through the form, and waits until it has gone. */
  async signIn({ email, password } = DEMO) {
    await this.choose("input[type=email]", email);
    await this.choose("input[type=password]", password);
    await this.click("button[type=submit]");
    await this.waitGone("input[type=password]");
  }

  /** Goes to a page of the web UI by its id. */
  async open(page, parameters = {}) {
    const opened = await this.evaluate((id, given) => window.__tw_navigate(id, given), page, parameters);
    if (!opened) throw new Error(`the page ${page} did not open:\n${this.consoleErrors().join("\n")}`);
  }

  /** Calls a command from the current document. A rejection is an Error whose `value` is the command's own error. */
  async invoke(command, args = {}) {
    // As text both ways: WebDriver would reorder keys and read some objects as elements.
    const answer = await this.evaluate(
      (name, json) =>
        window.__TIDEWELL__.core
          .invoke(name, JSON.parse(json))
          .then(
            (result) => ({ result }),
            (error) => ({ error }),
          )
          .then(JSON.stringify),
      command,
      JSON.stringify(args),
    );
    const { result, error } = JSON.parse(answer);
    if (error === undefined) return result;
    throw Object.assign(new Error(typeof error === "string" ? error : JSON.stringify(error)), { value: error });
  }

  /** What another program would paste. */
  async clipboard() {
    return (await this.sandbox.run("xclip", ["-out", "-selection", "clipboard"])).stdout;
  }

  /** Waits until another program would paste `text`: the window writes it after the call that asked has answered. */
  async waitForClipboard(text) {
    await this.until(async () => (await this.clipboard()) === text, `the clipboard to hold ${JSON.stringify(text)}`);
  }
}
