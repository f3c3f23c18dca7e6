// One whole run of the tools executor that reads a 4 KiB file, against `cat` of that file.

import { execFileSync } from "node:child_process";
import { program, Sandbox } from "../../tests/e2e/support/sandbox.mjs";
import { inTurns } from "../support.mjs";

export const title = "tool call: read_file of 4 KiB";
export const unit = "ms";
export const limit = { times: 1.5 };

const RUNS = 100;

/** A shell starts the runs, because starting one from Node.js takes longer than the run itself. */
function millisecondsPerRun(env, command) {
  const loop = `for ((run = 0; run < ${RUNS}; run++)); do "$@" || exit; done`;
  const start = performance.now();
  execFileSync("bash", ["-c", loop, "bash", ...command], { env, stdio: "ignore" });
  return (performance.now() - start) / RUNS;
}

export async function measure(t) {
  const sandbox = await Sandbox.create(t);
  const path = sandbox.write("Documents/notes.txt", "x".repeat(4096));
  return inTurns(
    15,
    () => millisecondsPerRun(sandbox.env, [program("tidewell-tools"), "read_file", JSON.stringify({ path })]),
    () => millisecondsPerRun(sandbox.env, ["cat", path]),
  );
}
