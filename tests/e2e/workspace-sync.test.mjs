import assert from "node:assert/strict";
import { test } from "node:test";
import { FREE, launch } from "./support/app.mjs";

const WRITE = "POST /v1/users/me/workspace/notes/:id/:subkey";

test("a note is answered once, also across a restart, and only for whoever is signed in", async (t) => {
  const app = await launch(t, { prepare: ({ cloud }) => cloud.writeNote("history", "request", {}) });
  const { cloud } = app;
  const answered = (id, email) => app.until(() => cloud.note(id, email).status?.value.state === "done", `note ${id}`);
  const cursorPlaced = (count) =>
    app.until(() => app.stderr.match(/cursor seeded|resuming from/g)?.length === count, "the cursor");

  await app.signIn();
  await cursorPlaced(1);
  cloud.writeNote("first", "request", { title: "Milk" });
  await answered("first");
  assert.equal(cloud.note("first").result.value.summary, "Acknowledged: Milk (message)");

  await app.close();
  cloud.writeNote("while away", "request", {});
  await app.start();
  await answered("while away");
  assert.match(app.stderr, /resuming from persisted cursor/);
  await app.until(async () => (await app.invoke("tw_workspace_status")).tasks_processed === 1);

  await app.invoke("nimbra_logout");
  cloud.writeNote("signed out", "request", {});
  await app.invoke("nimbra_login", { email: FREE.email, password: FREE.password, remember: false });
  await cursorPlaced(2);
  cloud.writeNote("other user", "request", {}, FREE.email);
  await answered("other user", FREE.email);

  const notes = cloud.requestsTo(WRITE).map(({ path }) => decodeURIComponent(path.split("/").at(-2)));
  assert.deepEqual(
    notes,
    ["first", "while away", "other user"].flatMap((id) => [id, id, id]),
  );
});
