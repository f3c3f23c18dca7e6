import {
  cpSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { startCloud } from "../../../standins/cloud/server.mjs";
import { makeResources } from "../../../standins/resources.mjs";
import { killProcessesWith, Process, processesWith } from "./process.mjs";
import { until } from "./wait.mjs";

export const ROOT = fileURLToPath(new URL("../../..", import.meta.url));

export const END_SIGNALS = ["SIGINT", "SIGTERM", "SIGHUP"];

/** The path of a built program. */
export const program = (name) => join(ROOT, "build", "bin", name);

/** Starts nothing on demand, so that a test meets only the services it asked for. */
const BUS_CONFIG = (socket) => `<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>`;

/** A user of its own: a temporary home, a cloud and a resources folder, and nothing of the real user's. */
export class Sandbox {
  /**
   * Everything in the sandbox is ended and removed after the test `t`. When the test has failed and
   * `TIDEWELL_E2E_KEEP` names a folder, a copy of the sandbox is kept there first.
   */
  static async create(t) {
    if (!process.env.TIDEWELL_E2E) throw new Error("run this through scripts/e2e, which keeps port 28789 apart");
    const sandbox = new Sandbox(await startCloud());
    const onInterrupt = () => sandbox.destroy().finally(() => process.exit(1));
    for (const signal of END_SIGNALS) process.once(signal, onInterrupt);
    t.after(() => {
      for (const signal of END_SIGNALS) process.off(signal, onInterrupt);
      const keepIn = t.passed ? undefined : process.env.TIDEWELL_E2E_KEEP;
      return sandbox.destroy(keepIn && { folder: keepIn, test: t.name });
    });
    return sandbox;
  }

  #root = mkdtempSync(join(tmpdir(), "tidewell-"));
  #marker = `TIDEWELL_SANDBOX=${this.#root}`;
  #openedLog = join(this.#root, "opened");
  /** Every program started in the sandbox, with its arguments, for a kept copy. */
  #started = [];

  /** A `folder`, when one is given, holds the home and the resources, and is kept. */
  constructor(cloud, folder) {
    this.cloud = cloud;
    this.home = join(folder ?? this.#root, "home");
    this.resources = makeResources(join(folder ?? this.#root, "resources"));
    this.configDir = join(this.home, ".config", "Tidewell");
    this.dataDir = join(this.home, ".local", "share", "com.velmoracloud.tidewell");
    this.env = {
      PATH: `${join(this.#root, "bin")}:${process.env.PATH}`,
      HOME: this.home,
      USER: "tester",
      SHELL: "/bin/bash",
      LANG: "C.UTF-8",
      XDG_RUNTIME_DIR: join(this.#root, "run"),
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(this.#root, "run", "bus")}`,
      GSETTINGS_BACKEND: "keyfile",
      NO_AT_BRIDGE: "1",
      NIMBRA_BASE: cloud.url,
      NIMBRA_API_URL: cloud.url,
      TIDEWELL_MODULES_URL: `${cloud.url}/downloads/modules`,
      TIDEWELL_RESOURCE_DIR: this.resources,
      TIDEWELL_UPDATE_URL: `${cloud.url}/downloads/latest.json`,
      TIDEWELL_UPDATE_KEY: cloud.updateKey(),
      TIDEWELL_SANDBOX: this.#root,
      TW_PAIRING_BIND: "127.0.0.1:0",
    };
    for (const folder of [this.home, this.env.XDG_RUNTIME_DIR]) mkdirSync(folder, { mode: 0o700, recursive: true });
    this.write(this.#openedLog, "");
    this.fakeProgram("xdg-open", `printf '%s\\n' "$1" >> '${this.#openedLog}'`);
  }

  /** Writes a file, by a path that is absolute or relative to the home, and returns its absolute path. */
  write(path, content, options) {
    const file = resolve(this.home, path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(`${file}.new`, content, options);
    renameSync(`${file}.new`, file);
    return file;
  }

  read(path) {
    return readFileSync(resolve(this.home, path), "utf8");
  }

  /** The files anywhere in the home that hold `text`. */
  filesHolding(text, folder = this.home) {
    return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) return this.filesHolding(text, path);
      return entry.isFile() && readFileSync(path).includes(text) ? [path] : [];
    });
  }

  /** Puts a shell script first on the PATH. */
  fakeProgram(name, script) {
    this.write(join(this.#root, "bin", name), `#!/bin/sh\n${script}\n`, { mode: 0o755 });
  }

  /** The addresses and files handed to the desktop for opening, oldest first. */
  opened() {
    return this.read(this.#openedLog).split("\n").filter(Boolean);
  }

  /** A variable of `env` that is undefined is taken away. */
  start(file, args = [], { env, input } = {}) {
    const started = new Process(file, args, { cwd: this.home, env: { ...this.env, ...env }, input, detached: true });
    this.#started.push({ args, started, at: new Date() });
    return started;
  }

  /** Runs a program to its end, and returns it with `status`, `stdout` and `stderr`. */
  async run(file, args, options) {
    const started = this.start(file, args, options);
    await new Promise((done) => started.child.on("close", done));
    return started;
  }

  /** The ids of all that runs in the sandbox. */
  processes() {
    return processesWith(this.#marker);
  }

  /**
   * Closes the error dialog that `started` shows before it ends, which WebDriver cannot see but the display's own list
   * of windows can, and waits for the program's end. A key that comes while the dialog is still being mapped is lost,
   * so it is pressed again until the program has ended.
   */
  async closeErrorDialog(started) {
    const search = ["search", "--onlyvisible", "--pid", String(started.pid), "--name", "^Tidewell$"];
    await started.until(async () => (await this.run("xdotool", search)).stdout.trim(), "the dialog");
    return until(async () => {
      if (started.status !== undefined) return true;
      const dialog = (await this.run("xdotool", search)).stdout.trim().split("\n").at(-1);
      if (dialog) await this.run("xdotool", ["windowfocus", "--sync", dialog, "key", "Escape"]);
      await sleep(250);
      return started.status !== undefined;
    }, "the dialog to close and the program to end");
  }

  /** `options` are further arguments of Xvfb. */
  async startDisplay(options = []) {
    // Only the abstract socket: the one in /tmp is shared with other network namespaces and the real display.
    const args = "-displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -nolisten unix -noreset".split(" ");
    // Now and then Xvfb fails to compile its keymap while many start at once, and ends; a second one starts.
    for (let attempt = 1; ; attempt++) {
      try {
        this.env.DISPLAY = `:${await this.start("Xvfb", [...args, ...options]).firstLine()}`;
        return;
      } catch (error) {
        if (attempt === 3 || !String(error.message).includes("keymap")) throw error;
      }
    }
  }

  /** Starts a session bus with an unlocked, empty keyring on it. */
  async startKeyring() {
    const config = this.write(join(this.#root, "bus.conf"), BUS_CONFIG(join(this.env.XDG_RUNTIME_DIR, "bus")));
    await this.start("dbus-daemon", ["--nofork", "--print-address", `--config-file=${config}`]).firstLine();
    const keyring = this.start("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
      input: "sandbox",
    });
    const ping = ["--print-reply", "--dest=org.freedesktop.secrets", "/", "org.freedesktop.DBus.Peer.Ping"];
    await keyring.until(async () => (await this.run("dbus-send", ping)).status === 0, "the keyring");
  }

  /** Sets the desktop's choice of "light" or "dark". */
  setColorScheme(scheme) {
    this.write(".config/glib-2.0/settings/keyfile", `[org/gnome/desktop/interface]\ncolor-scheme='prefer-${scheme}'\n`);
  }

  /** `keep`, `{ folder, test }`, keeps a copy of the sandbox in `folder`, once all in it has ended. */
  async destroy(keep) {
    await killProcessesWith(this.#marker);
    if (keep) this.#keep(keep);
    await this.cloud.close();
    rmSync(this.#root, { recursive: true, force: true, maxRetries: 3 });
  }

  /** With what each program wrote, in `output/`, and the test's name in `test`. Sockets and pipes are left out. */
  #keep({ folder, test }) {
    const copy = join(folder, basename(this.#root));
    const kept = (path) => {
      const entry = lstatSync(path, { throwIfNoEntry: false });
      return entry !== undefined && !entry.isSocket() && !entry.isFIFO();
    };
    cpSync(this.#root, copy, { recursive: true, verbatimSymlinks: true, filter: kept });
    this.#started.forEach(({ args, started, at }, index) => {
      const heading = `${at.toISOString()} ${[started.name, ...args].join(" ")}\nexit: ${started.status ?? "none yet"}`;
      const output = `${heading}\n--- stdout\n${started.stdout}\n--- stderr\n${started.stderr}`;
      this.write(join(copy, "output", `${index}-${basename(started.name)}.txt`), output);
    });
    this.write(join(copy, "test"), `${test}\n`);
    console.error(`The sandbox of "${test}" is kept in ${copy}.`);
  }
}
