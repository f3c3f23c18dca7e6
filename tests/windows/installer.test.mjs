// The Windows installer as a user gets it: made here by scripts/msi in two versions, then installed, upgraded, updated
// and removed under Wine, in a Wine prefix of this test's own. The tests run in order, each on what the last one left.

import assert from "node:assert/strict";
import { execFile, execFileSync, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir, userInfo } from "node:os";
import { dirname, join, relative } from "node:path";
import { after, test } from "node:test";
import { ROOT } from "../e2e/support/sandbox.mjs";

const BUILD = join(ROOT, "build", "windows");
const WINE = join(ROOT, "scripts", "wine");
const SITE = "https://velmora.example";

const scratch = mkdtempSync(join(tmpdir(), "tidewell-msi-"));
const prefix = join(scratch, "wine");
after(() => {
  spawnSync("/usr/lib/wine/wineserver64", ["-k"], { env: { ...process.env, WINEPREFIX: prefix } });
  rmSync(scratch, { recursive: true, force: true });
});

const user = join(prefix, "drive_c", "users", userInfo().username);
const roaming = join(user, "AppData", "Roaming");
const installed = join(user, "AppData", "Local", "Programs", "Tidewell");
const shortcut = join(roaming, "Microsoft", "Windows", "Start Menu", "Programs", "Tidewell.lnk");
const packages = join(scratch, "packages");
const tidewellBuilt = existsSync(join(BUILD, "bin", "Tidewell.exe"));
const shipped = makePackages();

/** Both packages from one tree, in which the older one has a file that the newer has not. Returns the newer's files. */
function makePackages() {
  const tree = join(scratch, "tree");
  execFileSync("cmake", ["--install", BUILD, "--prefix", tree], { stdio: "ignore" });
  const files = listFiles(tree);
  execFileSync(join(ROOT, "scripts", "msi"), [tree, "1.3.0", SITE, join(packages, "newer.msi")]);
  writeFileSync(join(tree, "resources", "retired.txt"), "");
  execFileSync(join(ROOT, "scripts", "msi"), [tree, "1.1.0", SITE, join(packages, "older.msi")]);
  return files;
}

function listFiles(folder) {
  if (!existsSync(folder)) return [];
  const entries = readdirSync(folder, { recursive: true, withFileTypes: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

const windowsPath = (path) => `Z:${path.replaceAll("/", "\\")}`;

function write(file, content) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, content);
}

/** Runs a program as an installed one runs: without any of Tidewell's variables, unless `env` gives one. */
function wine(program, args, { env = {}, input = "" } = {}) {
  const outside = Object.entries(process.env).filter(([name]) => !name.startsWith("TIDEWELL_"));
  return new Promise((resolve) => {
    const options = { env: { ...Object.fromEntries(outside), WINEPREFIX: prefix, ...env }, maxBuffer: 1e8 };
    const ended = (error, stdout, stderr) => resolve({ status: error?.code ?? 0, stdout, stderr });
    execFile(WINE, [program, ...args], options, ended).stdin.end(input);
  });
}

/** Quietly, as a user with no administrator's rights. Wine passes on only the low byte of msiexec's exit code. */
const msiexec = (...args) => wine("msiexec", [...args, "/qn"]);

/** Tidewell's entries in the list of installed programs. Wine keeps a user's entries with the machine's. */
async function entries() {
  const found = [];
  for (const root of ["HKCU", "HKLM"]) {
    const uninstall = `${root}\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall`;
    const { stdout } = await wine("reg", ["query", uninstall, "/s"]);
    for (const key of stdout.replaceAll("\r", "").split(/\n(?=HKEY_)/)) {
      const value = (name) => key.match(new RegExp(`^ +${name} +REG_\\w+ +(.*)$`, "m"))?.[1];
      if (value("DisplayName") === "Tidewell") found.push({ version: value("DisplayVersion"), by: value("Publisher") });
    }
  }
  return found;
}

test("the older package installs quietly for the user, with a shortcut and an entry, and its programs run", async () => {
  assert.equal((await msiexec("/i", windowsPath(join(packages, "older.msi")))).status, 0);
  assert.deepEqual(listFiles(installed), [...shipped, join("resources", "retired.txt")].sort());
  assert.deepEqual(await entries(), [{ version: "1.1.0", by: "Velmora" }]);
  const link = readFileSync(shortcut);
  assert.ok(link.includes("Programs\\Tidewell\\Tidewell.exe", "utf16le") || link.includes("Tidewell.exe"));

  const runs = [
    ["tidewell-pair", ["--help"], /headless pairing server/],
    ["tw-terminal", ["--help"], /USAGE/],
    ["tw-agent-runner", ["--help"], /scheduled-agent runner/],
    ["tw-agent-worker", [], /missing --run-dir/],
    ["tidewell-tools", ["list"], /unknown tool: list \(valid: /],
  ];
  for (const [name, args, expected] of runs) {
    const { stdout, stderr } = await wine(join(installed, `${name}.exe`), args);
    assert.match(stdout + stderr, expected, name);
  }

  // The gateway is not shipped: a stand-in for it shows that the launcher finds the resources where they were put.
  const resources = join(installed, "resources");
  const gateway = ["tidewell-gateway.mjs", "package.json", "node_modules/any"].map((name) => join(resources, name));
  for (const file of gateway) write(file, "");
  cpSync(join(BUILD, "tests", "tw_test_child.exe"), join(resources, "node.exe"));
  gateway.push(join(resources, "node.exe"));
  const launched = await wine(join(installed, "tidewell-launcher.exe"), ["--gateway-port", "28790"]);
  for (const file of gateway) rmSync(file);
  rmSync(join(resources, "node_modules"), { recursive: true });
  assert.equal(launched.status, 0, launched.stderr);
  const found = `C:\\users\\${userInfo().username}\\AppData\\Local\\Programs\\Tidewell\\resources`;
  assert.ok(launched.stdout.startsWith(`${found}\\tidewell-gateway.mjs|gateway|`), launched.stdout);
});

test("the shortcut has the identity that Tidewell gives its window, so that the taskbar shows them as one", () => {
  const rows = execFileSync("msiinfo", ["export", join(packages, "newer.msi"), "MsiShortcutProperty"], { encoding: "utf8" });
  const id = rows.match(/^\w+\tTidewell\tSystem\.AppUserModel\.ID\t(.+)$/m)?.[1];
  assert.ok(id, rows);
  // Wine's msiexec writes no such property into the shortcut, so only the package and the program can be compared.
  assert.ok(!tidewellBuilt || readFileSync(join(BUILD, "bin", "Tidewell.exe")).includes(id));
});

test("Tidewell.exe, installed, says that it found no browser", { skip: !tidewellBuilt && "not built" }, async () => {
  const env = { NIMBRA_BASE: "http://127.0.0.1:1" }; // So that nothing it might ask leaves this machine.
  const { status, stderr } = await wine(join(installed, "Tidewell.exe"), [], { env });
  assert.notEqual(status, 0);
  assert.match(stderr, /^\[tidewell\] no browser found: .*Edge/m);
});

test("the newer package replaces the older one whole, and the older one then refuses to go over it", async () => {
  assert.equal((await msiexec("/i", windowsPath(join(packages, "newer.msi")))).status, 0);
  assert.deepEqual(listFiles(installed), shipped);
  assert.deepEqual(await entries(), [{ version: "1.3.0", by: "Velmora" }]);

  assert.notEqual((await msiexec("/i", windowsPath(join(packages, "older.msi")))).status, 0);
  assert.deepEqual(listFiles(installed), shipped);
  assert.deepEqual(await entries(), [{ version: "1.3.0", by: "Velmora" }]);
});

test("removing it takes every program file and the shortcut, and keeps the user's data", async () => {
  const data = [join(roaming, "Tidewell", "chat.json"), join(roaming, "com.velmoracloud.tidewell", "tasks", "a.json")];
  for (const file of data) write(file, "{}");

  assert.equal((await msiexec("/x", windowsPath(join(packages, "newer.msi")))).status, 0);
  assert.ok(!existsSync(installed), listFiles(installed).join(", "));
  assert.ok(!existsSync(shortcut));
  assert.deepEqual(await entries(), []);
  for (const file of data) assert.equal(readFileSync(file, "utf8"), "{}");
});

test("the updater installs a signed newer package through the dispatcher, and nothing else", async () => {
  assert.equal((await msiexec("/i", windowsPath(join(packages, "older.msi")))).status, 0);
  const env = { TW_TEST_PACKAGES: windowsPath(packages), TW_TEST_INSTALLED: windowsPath(installed) };
  const driven = await wine(join(BUILD, "tests", "tw_update_install.exe"), ["--gtest_brief=1"], { env });
  assert.equal(driven.status, 0, driven.stdout + driven.stderr);
  assert.match(driven.stdout, /PASSED {2}\] 1 test\./);
  assert.deepEqual(listFiles(installed), shipped);
  assert.deepEqual(await entries(), [{ version: "1.3.0", by: "Velmora" }]);
});
