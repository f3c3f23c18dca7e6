// The Windows installer as a user gets it: made here by scripts/msi in two versions, then installed, upgraded, updated
// and removed under Wine, in a Wine prefix of this test's own. The tests run in order, each on what the last one left.
// The two packages hold the same Tidewell.exe, but for the version that it says it is.

import assert from "node:assert/strict";
import { execFile, execFileSync, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir, userInfo } from "node:os";
import { dirname, join, relative } from "node:path";
import { after, test } from "node:test";
import { createSigner } from "../../standins/cloud/routes/updates.mjs";
import { ROOT } from "../e2e/support/sandbox.mjs";
import { until } from "../e2e/support/wait.mjs";

const BUILD = join(ROOT, "build", "windows");
const WINE = join(ROOT, "scripts", "wine");
const SITE = "https://velmora.example";
const BUILT_VERSION = readFileSync(join(ROOT, "CMakeLists.txt"), "utf8").match(/set\(TIDEWELL_VERSION "(.+)"\)/)[1];
/** What the Tidewell.exe of each package says that it is: of the built version's length, so that it can replace it. */
const OLDER_VERSION = `0${BUILT_VERSION.slice(1)}`;
const NEWER_VERSION = `9${BUILT_VERSION.slice(1)}`;

const scratch = mkdtempSync(join(tmpdir(), "tidewell-msi-"));
const prefix = join(scratch, "wine");
after(() => {
  spawnSync("/usr/lib/wine/wineserver64", ["-k"], { env: { ...process.env, WINEPREFIX: prefix } });
  rmSync(scratch, { recursive: true, force: true });
});

const user = join(prefix, "drive_c", "users", userInfo().username);
const roaming = join(user, "AppData", "Roaming");
const appData = join(roaming, "com.velmoracloud.tidewell");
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
  const program = join(tree, "Tidewell.exe");
  const built = existsSync(program) && readFileSync(program);
  if (built) writeFileSync(program, withVersion(built, NEWER_VERSION));
  execFileSync(join(ROOT, "scripts", "msi"), [tree, "1.3.0", SITE, join(packages, "newer.msi")]);
  writeFileSync(join(tree, "resources", "retired.txt"), "");
  if (built) writeFileSync(program, withVersion(built, OLDER_VERSION));
  execFileSync(join(ROOT, "scripts", "msi"), [tree, "1.1.0", SITE, join(packages, "older.msi")]);
  return files;
}

/** The program, made to say that it is `version`. */
function withVersion(program, version) {
  const changed = Buffer.from(program);
  const from = Buffer.from(BUILT_VERSION);
  for (let at = changed.indexOf(from); at >= 0; at = changed.indexOf(from, at + 1)) changed.write(version, at, "latin1");
  return changed;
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

test("the updater prepares only a signed newer package through the dispatcher, and replaces nothing", async () => {
  assert.equal((await msiexec("/i", windowsPath(join(packages, "older.msi")))).status, 0);
  const env = { TW_TEST_PACKAGES: windowsPath(packages), TW_TEST_INSTALLED: windowsPath(installed) };
  const driven = await wine(join(BUILD, "tests", "tw_update_install.exe"), ["--gtest_brief=1"], { env });
  assert.equal(driven.status, 0, driven.stdout + driven.stderr);
  assert.match(driven.stdout, /PASSED {2}\] 1 test\./);
  assert.deepEqual(listFiles(installed), [...shipped, join("resources", "retired.txt")].sort());
  assert.deepEqual(await entries(), [{ version: "1.1.0", by: "Velmora" }]);
});

/** Serves on loopback what the maker's site serves: a manifest that offers the newer package, signed by `signer`. */
async function serveRelease(t, signer) {
  const newer = readFileSync(join(packages, "newer.msi"));
  const server = createServer((request, response) => {
    const origin = `http://127.0.0.1:${server.address().port}`;
    if (request.url === "/Tidewell.msi") return response.end(newer);
    const signature = signer.sign(newer, "version:1.3.0");
    const download = { url: `${origin}/Tidewell.msi`, signature };
    response.end(JSON.stringify({ version: "1.3.0", platforms: { "windows-x86_64": download } }));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  t.after(() => server.close());
  return `http://127.0.0.1:${server.address().port}/latest.json`;
}

/**
 * The environment of the installed Tidewell.exe with the stand-in browser, whose page makes `calls` (a list for each
 * start of the browser) and offers the newer package; and what the browser recorded, read afresh by each call.
 */
async function desktop(t, name, calls) {
  const signer = createSigner();
  const browser = join(scratch, name, "msedge.exe");
  mkdirSync(dirname(browser), { recursive: true });
  cpSync(join(BUILD, "tests", "tw_test_browser.exe"), browser);
  const record = join(scratch, name, "record.jsonl");
  const env = {
    NIMBRA_BASE: "http://127.0.0.1:1", // So that nothing it might ask leaves this machine.
    TIDEWELL_BROWSER: windowsPath(browser),
    TW_BROWSER_RECORD: windowsPath(record),
    TW_BROWSER_CALLS: JSON.stringify(calls),
    TIDEWELL_UPDATE_URL: await serveRelease(t, signer),
    TIDEWELL_UPDATE_KEY: signer.publicKey,
  };
  const recorded = () =>
    existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line)) : [];
  return { env, recorded };
}

const answersIn = (recorded) => recorded.flatMap((entry) => (entry.answer === undefined ? [] : [entry.answer.split("\n")]));
const closesIn = (recorded) => recorded.filter((entry) => entry.method === "Browser.close").length;

/** Runs Tidewell.exe as `desktop` sets it up, until it has closed its browser `closes` times. Returns the answers. */
async function runDesktop(t, name, calls, closes) {
  const { env, recorded } = await desktop(t, name, calls);
  const first = await wine(join(installed, "Tidewell.exe"), [], { env });
  assert.equal(first.status, 0, first.stderr);
  await until(() => closesIn(recorded()) === closes, `Tidewell to close its browser ${closes} times`);
  return answersIn(recorded());
}

/**
 * Runs Tidewell.exe as `desktop` sets it up, and ends it as `taskkill /F` does once its page has had `answers`
 * answers, before it can begin its exit. Then starts it again.
 */
async function killAndStartAgain(t, name, calls, answers) {
  const { env, recorded } = await desktop(t, name, calls);
  const first = wine(join(installed, "Tidewell.exe"), [], { env });
  await until(() => answersIn(recorded()).length === answers, `${answers} answers`);
  const tidewell = recorded().find((entry) => entry.started).started.parent;
  const killed = await wine("taskkill", ["/F", "/PID", String(tidewell)]);
  assert.equal(killed.status, 0, killed.stdout + killed.stderr);
  await first;
  assert.equal(closesIn(recorded()), 0, "Tidewell began its exit");
  const prepared = JSON.parse(readFileSync(join(appData, "prepared-update.json"), "utf8"));
  assert.equal(prepared.version, "1.3.0");

  const again = await wine(join(installed, "Tidewell.exe"), [], { env });
  assert.equal(again.status, 0, again.stderr);
  return recorded;
}

/** The folders of updates, as `prepare_install` makes them. */
const updateFolders = () => readdirSync(join(user, "Temp")).filter((name) => name.startsWith("tidewell-update-"));

const updateCalls = [
  ["updater.check", '{"timeout":15000}'],
  ["updater.download_and_install", "{}"],
];

/** What the page calls in a start after a run was killed: which version runs, and what it is told. Then it ends. */
const toldAtStart = [
  ["app.version", "{}"],
  ["updater.last_install", "{}"],
  ["process.exit", "{}"],
];

test("Restart now over a running Tidewell.exe installs once it has ended, starts the new one, and tells how it went", {
  skip: !tidewellBuilt && "not built",
}, async (t) => {
  assert.deepEqual(await entries(), [{ version: "1.1.0", by: "Velmora" }]);
  // What the page calls in the first Tidewell, and then in the one that the installation starts.
  // The user asks twice: the second package takes the place of the first.
  const calls = [
    [...updateCalls, ...updateCalls, ["process.restart", "{}"]],
    [
      ["app.version", "{}"],
      ["updater.last_install", "{}"],
      ["updater.last_install", "{}"],
      ["process.exit", "{}"],
    ],
  ];
  const earlier = updateFolders();
  // The restart has no answer: the window closes first.
  const [check, install, , reinstall, version, outcome, again] = await runDesktop(t, "restart", calls, 2);
  assert.equal(check[0], "ok", check);
  assert.equal(JSON.parse(check[1]).version, "1.3.0");
  assert.deepEqual([install, reinstall], [["ok", "null"], ["ok", "null"]]);
  assert.deepEqual(version, ["ok", JSON.stringify(NEWER_VERSION)]);
  assert.equal(outcome[0], "ok");
  assert.deepEqual(
    { ...JSON.parse(outcome[1]), folder: undefined },
    { version: "1.3.0", result: "installed", message: "Tidewell 1.3.0 is installed.", log: "", folder: undefined },
  );
  assert.deepEqual(again, ["ok", "null"]);

  // Nothing is left for a restart of Windows to put in place.
  assert.deepEqual(listFiles(installed), shipped);
  assert.deepEqual(await entries(), [{ version: "1.3.0", by: "Velmora" }]);
  const parked = listFiles(join(prefix, "drive_c")).filter((file) => /(^|\/)msi[^/]*\.tmp$/i.test(file));
  assert.deepEqual(parked, []);
  // The package's folder, with the copy of Tidewell that installed it, goes once its outcome has been read.
  const folder = JSON.parse(outcome[1]).folder;
  assert.match(folder, /^C:\\.*\\tidewell-update-[^\\]+$/);
  assert.ok(!existsSync(join(prefix, "drive_c", ...folder.split("\\").slice(1))), folder);
  assert.deepEqual(updateFolders(), earlier);
});

/** Puts the older package back in place of the newer, with no outcome of an earlier update left to tell. */
async function reinstallOlder() {
  assert.equal((await msiexec("/x", windowsPath(join(packages, "newer.msi")))).status, 0);
  assert.equal((await msiexec("/i", windowsPath(join(packages, "older.msi")))).status, 0);
  rmSync(join(appData, "last-update.json"), { force: true });
}

/** Runs a program of the installation that Tidewell did not start, and so does not wait for, which holds its file. */
function holdAProgram(t) {
  const holder = join(installed, "tidewell-pair.exe");
  cpSync(join(BUILD, "tests", "tw_test_child.exe"), holder);
  const held = execFile(WINE, [holder, "sleep"], { env: { ...process.env, WINEPREFIX: prefix } });
  t.after(() => held.kill("SIGKILL"));
}

test("an installation that Windows can finish only after a restart is told as such, never as a plain success", {
  skip: !tidewellBuilt && "not built",
}, async (t) => {
  await reinstallOlder();
  holdAProgram(t);

  const [check, install] = await runDesktop(t, "held", [[...updateCalls, ["process.exit", "{}"]]], 1);
  assert.deepEqual([check[0], install], ["ok", ["ok", "null"]]);
  const file = join(appData, "last-update.json");
  await until(() => existsSync(file), "the outcome of the installation");
  const outcome = JSON.parse(readFileSync(file, "utf8"));
  assert.equal(outcome.result, "restart-windows", outcome.message);
  assert.match(outcome.message, /^Tidewell 1\.3\.0 is installed; Windows must restart to finish\. .*Its log is C:\\.+\.log\.$/);
});

test("a Tidewell.exe killed after Download & install answered installs the update at its next start, as at an exit", {
  skip: !tidewellBuilt && "not built",
}, async (t) => {
  await reinstallOlder();
  // Left by a run of a version that recorded nothing: no record names it.
  const stray = join(user, "Temp", "tidewell-update-stray");
  write(join(stray, "Tidewell-setup.msi"), "a package");
  const earlier = updateFolders().filter((name) => name !== "tidewell-update-stray");

  // The next start hands the update over and ends; the one that the installation starts opens the window.
  const recorded = await killAndStartAgain(t, "killed", [updateCalls, toldAtStart], 2);
  await until(() => closesIn(recorded()) === 1, "the new version to open its window and close it");
  const [check, install, version, outcome] = answersIn(recorded());
  assert.deepEqual([check[0], install], ["ok", ["ok", "null"]]);
  assert.deepEqual(version, ["ok", JSON.stringify(NEWER_VERSION)]);
  assert.equal(outcome[0], "ok");
  assert.deepEqual(
    { ...JSON.parse(outcome[1]), folder: undefined },
    { version: "1.3.0", result: "installed", message: "Tidewell 1.3.0 is installed.", log: "", folder: undefined },
  );
  assert.deepEqual(await entries(), [{ version: "1.3.0", by: "Velmora" }]);
  assert.ok(!existsSync(join(appData, "prepared-update.json")));
  assert.deepEqual(updateFolders(), earlier);
});

test("one killed while another program of Tidewell runs says so at the next start, and installs at that one's exit", {
  skip: !tidewellBuilt && "not built",
}, async (t) => {
  await reinstallOlder();
  holdAProgram(t);

  const recorded = await killAndStartAgain(t, "killed-held", [updateCalls, toldAtStart], 2);
  await until(() => closesIn(recorded()) === 1, "the next start to open its window and close it");
  const [, , version, outcome] = answersIn(recorded());
  assert.deepEqual(version, ["ok", JSON.stringify(OLDER_VERSION)]);
  assert.equal(outcome[0], "ok");
  const pending = JSON.parse(outcome[1]);
  assert.equal(pending.result, "pending");
  assert.equal(
    pending.message,
    "The update to Tidewell 1.3.0 was not installed when Tidewell last ended: it cannot be while tidewell-pair.exe " +
      "runs. It is installed when Tidewell ends: restart Tidewell to install it now.",
  );

  // That start's exit hands it over, and the program that still runs keeps one file from being replaced.
  const file = join(appData, "last-update.json");
  await until(() => existsSync(file), "the outcome of the installation");
  assert.equal(JSON.parse(readFileSync(file, "utf8")).result, "restart-windows");
});
