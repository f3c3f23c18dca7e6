// Lays out a complete resources folder, with stand-ins for the programs that an installation ships beside Tidewell.
// As a program: node standins/resources.mjs <folder>

import { cpSync, existsSync, mkdirSync, rmSync, symlinkSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const built = join(here, "..", "build", "resources");

/** Each folder of `standins/`, and where its files go inside the resources folder. */
const STAND_INS = [
  ["gateway", "."],
  ["plugin", "nimbra-plugin"],
  ["twcli", "."],
];

/** Fills `dir`, which may hold an earlier layout, and returns its absolute path: the value of TIDEWELL_RESOURCE_DIR. */
export function makeResources(dir) {
  const resources = resolve(dir);
  // The launcher insists on the folder, though the stand-in has no dependencies.
  mkdirSync(join(resources, "node_modules"), { recursive: true });
  if (existsSync(built)) cpSync(built, resources, { recursive: true, dereference: true });
  for (const [source, target] of STAND_INS) cpSync(join(here, source), join(resources, target), { recursive: true });

  const node = join(resources, "node");
  rmSync(node, { force: true });
  symlinkSync(process.execPath, node);
  return resources;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (process.argv.length !== 3) {
    console.error("usage: node standins/resources.mjs <folder>");
    process.exit(2);
  }
  console.log(makeResources(process.argv[2]));
}
