// The Files page, from a click on a folder until its long list is on the screen, against a folder a tenth as full.

import { renameSync } from "node:fs";
import { join } from "node:path";
import { launch } from "../../tests/e2e/support/app.mjs";
import { writeFolder } from "../../tests/e2e/support/long-lists.mjs";
import { showingInTurns } from "../support.mjs";

export const title = "Files page showing 10,000 files, against 1,000";
export const unit = "ms";
export const limit = { times: 1.5 };

export async function measure(t) {
  const app = await launch(t, { signedIn: true });
  const folders = new Map([10_000, 1000].map((count) => [count, writeFolder(app.sandbox, `Files ${count}`, count)]));
  const documents = join(app.sandbox.home, "Documents");
  let shown;
  // The folder of the size wanted takes the place of Documents, which the page opens from its chip.
  const fill = (count) => {
    if (shown) renameSync(documents, folders.get(shown));
    renameSync(folders.get(count), documents);
    shown = count;
  };
  fill(1000);
  await app.open("files");
  await app.waitFor(".entry-name");
  return showingInTurns(app, {
    fill,
    trigger: `.root-chip[data-path="${documents}"]`,
    list: "#files-list .virtual-list",
  });
}
