import { spawn } from "node:child_process";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import { Hopeless, until } from "./wait.mjs";

/** A started program, with all that it has written so far. */
export class Process {
  stdout = "";
  stderr = "";
  /** The exit code, or the name of the signal that ended it; undefined while it runs. */
  status;

  constructor(program, args, { input = "", ...options }) {
    this.name = program;
    this.child = spawn(program, args, options);
    for (const stream of ["stdout", "stderr"]) {
      this.child[stream].setEncoding("utf8").on("data", (text) => {
        this[stream] += text;
      });
    }
    this.child.on("exit", (code, signal) => {
      this.status = code ?? signal;
    });
    this.child.on("error", (error) => {
      this.status = error.message;
    });
    this.child.stdin.on("error", () => {}).end(input);
  }

  get pid() {
    return this.child.pid;
  }

  kill(signal = "SIGTERM") {
    this.child.kill(signal);
  }

  /** Waits for the end, and returns `status`. */
  async exited() {
    await until(() => this.status !== undefined, `${this.name} to exit`);
    return this.status;
  }

  /** Like `until`, but fails at once when the program has ended. */
  until(probe, what) {
    return until(() => {
      if (this.status !== undefined) throw new Hopeless(`${this.name} ended (${this.status}):\n${this.stderr}`);
      return probe();
    }, what);
  }

  firstLine() {
    return this.until(() => this.stdout.match(/^(.+)\n/)?.[1], `a line from ${this.name}`);
  }
}

/** Whether the process runs: a zombie has ended. */
export function isRunning(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, "latin1").split(") ")[1][0] !== "Z";
  } catch {
    return false;
  }
}

/** The processes whose environment holds `entry` ("NAME=value"), also those that have lost their parent. */
export function processesWith(entry) {
  const holdsEntry = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(entry);
    } catch {
      return false; // Gone meanwhile, or another user's.
    }
  };
  return readdirSync("/proc").map(Number).filter(Boolean).filter(holdsEntry);
}

/** `roots` that run, and all their descendants. */
export function withDescendants(roots) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").map(Number).filter(Boolean)) {
    try {
      parents.set(pid, Number(readFileSync(`/proc/${pid}/stat`, "latin1").split(") ").at(-1).split(" ")[1]));
    } catch {} // Gone meanwhile.
  }
  const found = new Set(roots.filter((pid) => parents.has(pid)));
  for (let grown = true; grown; ) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (found.has(parent) && !found.has(pid)) grown = found.add(pid);
    }
  }
  return [...found];
}

/** The processes under `root` that draw the window's pages: WebKit's web process, or the browser's renderers. */
export function pageProcesses(root) {
  const draws = (pid) => {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ");
      return command.includes("WebKitWebProcess") || command.includes(" --type=renderer ");
    } catch {
      return false; // Gone meanwhile.
    }
  };
  return withDescendants([root]).filter(draws);
}

/** The memory that `pid` holds, in bytes; 0 once it has gone. */
export function residentBytes(pid) {
  try {
    return Number(readFileSync(`/proc/${pid}/status`, "latin1").match(/^VmRSS:\s+(\d+) kB/m)[1]) * 1024;
  } catch {
    return 0;
  }
}

/** Also their descendants: a browser's processes write their titles over their environment. */
export function killProcessesWith(entry, roots = []) {
  return until(() => {
    const left = withDescendants([...roots, ...processesWith(entry)]);
    for (const pid of left) process.kill(pid, "SIGKILL");
    return left.length === 0;
  }, `the processes with ${entry} to end`);
}

export async function freePort() {
  const server = createServer();
  await once(server.listen(0, "127.0.0.1"), "listening");
  const { port } = server.address();
  await once(server.close(), "close");
  return port;
}

export function listens(port) {
  const socket = connect(port, "127.0.0.1");
  return once(socket, "connect")
    .then(
      () => true,
      () => false,
    )
    .finally(() => socket.destroy());
}
