import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { DEMO } from "../../standins/cloud/server.mjs";
import { launch } from "./support/app.mjs";

const mayMount = spawnSync("unshare", ["--mount", "true"]).status === 0;

/** The content of each file under `folder`, but for logs and the web view's own. */
function stateFiles(folder) {
  const names = readdirSync(folder, { recursive: true }).filter(
    (name) => !/^webview|\.log$|^filler$/.test(name) && statSync(join(folder, name)).isFile(),
  );
  return Object.fromEntries(names.map((name) => [name, readFileSync(join(folder, name), "utf8")]));
}

/** Starts the application with the folders that `choose(sandbox)` names each on a disk of 16 MB. */
async function launchOnSmallDisks(t, choose) {
  const disks = [];
  // Before the sandbox's own clean-up, which could not remove a mount.
  t.after(() => spawnSync("umount", ["--lazy", ...disks]));
  const app = await launch(t, {
    signedIn: true,
    prepare(sandbox) {
      disks.push(...choose(sandbox));
      for (const disk of disks) {
        mkdirSync(disk, { recursive: true });
        execFileSync("mount", ["-t", "tmpfs", "-o", "size=16m", "small", disk]);
      }
    },
  });
  return { app, disks };
}

function fill(disks) {
  for (const disk of disks) assert.throws(() => writeFileSync(join(disk, "filler"), Buffer.alloc(17e6)), /ENOSPC/);
}

test("a full disk refuses each change, and loses nothing", {
  skip: !mayMount && "mounting is not allowed",
}, async (t) => {
  const { app, disks } = await launchOnSmallDisks(t, ({ configDir, dataDir }) => [configDir, dataDir]);
  const changes = (word) => [
    ["tw_secret_set", { name: word.toUpperCase(), value: word }],
    ["tw_task_add", { args: { name: word } }],
    ["tw_task_login", { token: word }],
    ["tw_set_provider_key", { providerId: "openai", apiKey: `sk-${word}` }],
  ];
  const names = async () => [
    (await app.invoke("tw_secret_list")).map(({ name }) => name),
    (await app.invoke("tw_tasks_page")).tasks.map(({ name }) => name).sort(),
  ];
  for (const change of changes("early")) await app.invoke(...change);

  fill(disks);
  const before = disks.map(stateFiles);
  for (const change of changes("lost")) await assert.rejects(app.invoke(...change), /No space left/, change[0]);
  await app.restart();
  assert.deepEqual(disks.map(stateFiles), before);

  for (const disk of disks) rmSync(join(disk, "filler"));
  for (const change of changes("late")) await app.invoke(...change);
  assert.deepEqual(await names(), [
    ["EARLY", "LATE", "OPENAI_API_KEY"],
    ["early", "late"],
  ]);
});

test("a sign-in or a sign-out that cannot write the key leaves the user as they were", {
  skip: !mayMount && "mounting is not allowed",
}, async (t) => {
  const { app, disks } = await launchOnSmallDisks(t, ({ configDir }) => [configDir]);
  const signedIn = async () => !(await app.invoke("first_run_report")).needs_nimbra_login;
  const signIn = () => app.invoke("nimbra_login", { email: DEMO.email, password: DEMO.password, remember: true });

  fill(disks);
  await assert.rejects(app.invoke("nimbra_logout"), /^Error: Still signed in: the key could not be removed .*No space/);
  assert.equal(await signedIn(), true);
  await app.restart();
  assert.equal(await signedIn(), true);

  rmSync(join(disks[0], "filler"));
  await app.invoke("nimbra_logout");
  fill(disks);
  await assert.rejects(signIn(), /^Error: Login succeeded but provider config could not be written: .*No space/);
  assert.equal(await signedIn(), false);
  await app.restart();
  assert.equal(await signedIn(), false);

  rmSync(join(disks[0], "filler"));
  await signIn();
  assert.equal(await signedIn(), true);
});

test("a drop folder that cannot be saved stays the old one here, in the registry and after a restart", {
  skip: !mayMount && "mounting is not allowed",
}, async (t) => {
  const { app, disks } = await launchOnSmallDisks(t, ({ dataDir }) => [dataDir]);
  const folderEverywhere = async () => [
    (await app.invoke("tw_get_pairing_status")).drop_folder,
    app.cloud.desktops()[0].mobile_drop_folder,
  ];
  await app.invoke("tw_register_desktop_self", { frontendFingerprint: "" });
  await app.invoke("tw_set_drop_folder", { folder: "/srv/old" });

  fill(disks);
  await assert.rejects(
    app.invoke("tw_set_drop_folder", { folder: "/srv/new" }),
    /^Error: session storage error: the drop folder stays \/srv\/old, because \/srv\/new could not be saved here: .*No space/,
  );
  assert.deepEqual(await folderEverywhere(), ["/srv/old", "/srv/old"]);
  await app.restart();
  assert.deepEqual(await folderEverywhere(), ["/srv/old", "/srv/old"]);
});
