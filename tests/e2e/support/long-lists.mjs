// Long lists for the pages that show them, written where the program reads them.

import { randomUUID } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/** `count` tasks over a year of days, as `tasks.json` holds them. */
export function tasksFile(count) {
  const task = (_, index) => ({
    local_id: randomUUID(),
    name: `Task ${index}`,
    description: "Ask whether Friday still works.",
    priority: "medium",
    completed: index % 3 === 0,
    date: new Date(Date.UTC(2026, 0, 1 + (index % 365))).toISOString().slice(0, 10),
    updated_at: "2026-01-01T09:30:00+00:00",
  });
  return JSON.stringify(Array.from({ length: count }, task), null, 2);
}

export function writeTasks(sandbox, count) {
  sandbox.write(join(sandbox.dataDir, "tasks", "tasks.json"), tasksFile(count));
}

/** A vault of `count` secrets in the plain form that the program seals on its first reading. */
export function writeSecrets(sandbox, count) {
  const secret = (_, index) => ({ name: `SECRET_${index}`, value: "x".repeat(40), created_at: "epoch:1767225600" });
  sandbox.write(join(sandbox.dataDir, "secrets.json"), JSON.stringify(Array.from({ length: count }, secret)));
}

/** The folder `name` in the home folder, made with `count` files named so that they sort by their number. */
export function writeFolder(sandbox, name, count) {
  const folder = join(sandbox.home, name);
  mkdirSync(folder, { recursive: true });
  const digits = String(count - 1).length;
  for (let index = 0; index < count; index++) {
    writeFileSync(join(folder, `file-${String(index).padStart(digits, "0")}.txt`), "");
  }
  return folder;
}
