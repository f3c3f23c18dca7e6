import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { until } from "./wait.mjs";

/** A real terminal in a sandbox, running one shell script. It ends with the sandbox. */
export class Tmux {
  #sandbox;

  constructor(sandbox, script, { columns = 100, rows = 30 } = {}) {
    this.#sandbox = sandbox;
    this.#tmux("new-session", "-d", "-x", columns, "-y", rows, "sh", "-c", script);
  }

  #tmux(...args) {
    const { env, home } = this.#sandbox;
    const server = ["-u", "-f", "/dev/null", "-S", join(env.XDG_RUNTIME_DIR, "tmux")];
    return execFileSync("tmux", [...server, ...args.map(String)], { env, cwd: home, encoding: "utf8" });
  }

  /** Keys by their names in tmux, such as "Enter", "BTab" or "C-c". */
  press(...keys) {
    this.#tmux("send-keys", ...keys);
  }

  type(text) {
    this.#tmux("send-keys", "-l", "--", text);
  }

  resize(columns, rows) {
    this.#tmux("resize-window", "-x", columns, "-y", rows);
  }

  /** Closes the terminal under whatever runs in it. */
  close() {
    this.#tmux("kill-server");
  }

  /** Expands a tmux format, such as "#{pane_title}". */
  ask(format) {
    return this.#tmux("display-message", "-p", format).trim();
  }

  screen() {
    return this.#tmux("capture-pane", "-p");
  }

  /** Waits until the screen shows a text or matches a regular expression, and returns the screen. */
  waitFor(wanted) {
    return until(() => {
      const screen = this.screen();
      if (typeof wanted === "string" ? screen.includes(wanted) : wanted.test(screen)) return screen;
      throw new Error(`the terminal shows\n${screen}`);
    }, String(wanted));
  }
}
