import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { App } from "./support/app.mjs";
import { program, ROOT, Sandbox } from "./support/sandbox.mjs";

const run = (file, ...args) => execFileSync(file, args, { encoding: "utf8" });

test("the .deb holds every program and no stand-in, starts from its desktop entry, and says where the gateway goes", async (t) => {
  const sandbox = await Sandbox.create(t);
  const [packages, system] = ["packages", "system"].map((name) => join(sandbox.home, name));
  run("cpack", "--config", join(ROOT, "build", "CPackConfig.cmake"), "-B", packages);
  const deb = join(
    packages,
    readdirSync(packages).find((name) => name.endsWith(".deb")),
  );
  run("dpkg-deb", "--extract", deb, system);

  const depends = run("dpkg-deb", "--field", deb, "Depends");
  // Libraries that the programs load only when they need them are not seen in their files.
  for (const library of [/libwebkit2gtk/, /\blibcurl4\b/, /\blibarchive13\b/]) assert.match(depends, library);
  // The WebKitGTK window's module lies beside the programs, and is no command.
  const programs = readdirSync(program("")).filter((name) => !name.endsWith(".so"));
  assert.deepEqual(readdirSync(join(system, "usr/bin")).sort(), programs.sort());
  assert.doesNotMatch(run("dpkg-deb", "--contents", deb), /\.m?js$|\/node$|twcli|standin/m);

  await Promise.all([sandbox.startDisplay(), sandbox.startKeyring()]);
  delete sandbox.env.TIDEWELL_RESOURCE_DIR;
  rmSync(sandbox.resources, { recursive: true });
  const entry = readFileSync(join(system, "usr/share/applications/com.velmoracloud.tidewell.desktop"), "utf8");
  const app = new App(sandbox);
  app.executable = join(system, "usr/bin", entry.match(/^Exec=(.*)$/m)[1]);
  await app.start();
  await app.waitFor("input[type=password]");
  assert.ok(app.stderr.includes(`resources = ${system}/usr/lib/tidewell/resources\n`), app.stderr);

  await app.signIn();
  await app.click("[data-action=launch-chat]");
  await app.waitForText(/tidewell-gateway\.mjs.*usr\/lib\/tidewell\/resources/);
});
