// The most memory that the tools executor holds while a command prints 1 GiB.

import { program, Sandbox } from "../../tests/e2e/support/sandbox.mjs";

export const title = "tool call: memory for 1 GiB of output";
export const unit = "MiB";
export const limit = { fixed: 32 };

export async function measure(t) {
  const sandbox = await Sandbox.create(t);
  // Bytes that are not UTF-8 are the worst case: each becomes three in the reply.
  const params = JSON.stringify({ command: "head -c 1G /dev/zero | tr '\\0' '\\377'", timeout_ms: 60_000 });
  const ran = await sandbox.run("time", ["--format=%M", program("tidewell-tools"), "bash_run", params]);
  if (ran.status !== 0) throw new Error(ran.stderr.slice(0, 500));
  return { value: Number(ran.stderr.trim().split("\n").at(-1)) / 1024 };
}
