// Makes stand-in modules, as folders and as archives. "voice" answers the voice commands, any other id `tw_<id>_echo`.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const VOICE = {
  program: "voice.mjs",
  actions: ["check", "download_model", "transcribe"],
  uiHooks: ["#terminal-voice-btn"],
};
const ECHO = { program: "echo.mjs", actions: ["echo"], uiHooks: [] };

/** Writes the module's files into `folder`, and returns that. */
export function writeModule(folder, id, version) {
  const { program, actions, uiHooks } = id === "voice" ? VOICE : ECHO;
  const manifest = {
    id,
    name: `${id} (stand-in)`,
    version,
    minTwVersion: "1.0.0",
    binary: { name: program },
    commands: actions.map((action) => ({ command: `tw_${id}_${action}`, action })),
    uiHooks,
  };
  const code = readFileSync(new URL(program, import.meta.url));
  mkdirSync(join(folder, "bin"), { recursive: true });
  writeFileSync(join(folder, "installer.json"), JSON.stringify(manifest, null, 2));
  writeFileSync(join(folder, "bin", program), code, { mode: 0o755 });
  writeFileSync(join(folder, "SHA256SUMS"), `${createHash("sha256").update(code).digest("hex")}  bin/${program}\n`);
  return folder;
}

/** The module as a gzip-compressed tar archive, in a wrapper folder. */
export function packModule(id, version) {
  const scratch = mkdtempSync(join(tmpdir(), "tidewell-module-"));
  try {
    writeModule(join(scratch, "package"), id, version);
    return execFileSync("tar", ["-czf", "-", "-C", scratch, "package"]);
  } finally {
    rmSync(scratch, { recursive: true });
  }
}
