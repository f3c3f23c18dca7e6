// Runs ui/test/*.test.ts, or those whose names hold the first argument. Node 18 cannot load TypeScript, so the tests
// are bundled first.

import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";
import { bundlerOptions } from "../options.mjs";

const folder = fileURLToPath(new URL(".", import.meta.url));
const [filter = ""] = process.argv.slice(2);
const tests = readdirSync(folder).filter((name) => name.endsWith(".test.ts") && name.includes(filter));
const outdir = mkdtempSync(join(tmpdir(), "tidewell-ui-tests-"));

try {
  await esbuild.build({
    ...bundlerOptions,
    entryPoints: tests.map((name) => join(folder, name)),
    outdir,
    outExtension: { ".js": ".mjs" },
    platform: "node",
    target: "node18",
    format: "esm",
    loader: { ".css": "empty" },
    sourcemap: "inline",
  });
  const bundles = readdirSync(outdir).map((name) => join(outdir, name));
  const run = spawnSync(process.execPath, ["--enable-source-maps", "--test", ...bundles], { stdio: "inherit" });
  process.exitCode = run.status ?? 1;
} finally {
  rmSync(outdir, { recursive: true, force: true });
}
