// Pages and permissions name commands in strings, which no compiler holds against the command tables.

import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const ROOT = fileURLToPath(new URL("../..", import.meta.url));

function sourcesIn(folder) {
  return readdirSync(join(ROOT, folder), { withFileTypes: true })
    .map((entry) => (entry.isDirectory() ? sourcesIn : source)(join(folder, entry.name)))
    .join("\n");
}

function source(file) {
  return readFileSync(join(ROOT, file), "utf8");
}

/** Finding nothing is a failure: a pattern that no longer fits the code would let everything pass. */
function namesIn(text, pattern) {
  const names = [...text.matchAll(pattern)].map(([, name]) => name);
  assert.notEqual(names.length, 0, `nothing matches ${pattern}`);
  return names;
}

test("every command that a page or a permission names is in the command tables, once", () => {
  const commands = namesIn(sourcesIn("src/app/commands"), /table\.add\(\s*"([^"]+)"/g);
  const repeated = commands.filter((name, index) => commands.indexOf(name) !== index);
  assert.deepEqual(repeated, []);

  // Some names reach `invoke` through a variable, so whatever looks like a command counts too. The commands of
  // modules look the same, but are arguments of `tw_module_call`.
  const pages = sourcesIn("ui/src").replace(/\b(?:callModule|invokeModule)(?:<[^(]*>)?\(\s*"\w+"/g, "");
  const called = [
    ...namesIn(pages, /[iI]nvoke(?:<[^(]*>)?\(\s*"([^"]+)"/g),
    ...namesIn(pages, /"((?:tw|prose|voice|vavorodo)_\w+|updater\.\w+)"/g),
  ];
  const unknown = called.filter((name) => !commands.includes(name));
  assert.deepEqual(unknown, []);

  const permissions = source("src/app/permissions.cpp");
  const grantable = [
    ...commands.map((name) => `allow-${name.replaceAll("_", "-")}`),
    ...commands.flatMap((name) => permissions.match(`"(allow-[\\w-]+)", \\{"${name}"\\}`)?.[1] ?? []),
  ];
  const idle = namesIn(permissions, /"(allow-[^"]+)"/g).filter((name) => !grantable.includes(name));
  assert.deepEqual(idle, []);
});
