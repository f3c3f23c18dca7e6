// The Windows programs as a user gets them: out of the .zip, run under Wine.

import assert from "node:assert/strict";
import { execFile, execFileSync, spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, test } from "node:test";
import { startCloud } from "../../standins/cloud/server.mjs";
import { Phone } from "../../standins/phone/phone.mjs";
import { Process } from "../e2e/support/process.mjs";
import { ROOT } from "../e2e/support/sandbox.mjs";
import { Tmux } from "../e2e/support/tmux.mjs";
import { until } from "../e2e/support/wait.mjs";

const BUILD = join(ROOT, "build", "windows");
const WINE = join(ROOT, "scripts", "wine");
const SYSTEM_DLL = /^(advapi32|bcrypt|crypt32|iphlpapi|kernel32|msvcrt|ole32|shell32|user32|version|ws2_32)\.dll$/i;

const scratch = mkdtempSync(join(tmpdir(), "tidewell ü-"));
after(() => rmSync(scratch, { recursive: true, force: true }));
const installed = unpack();

function unpack() {
  execFileSync("cpack", ["--config", join(BUILD, "CPackConfig.cmake"), "-B", scratch]);
  const zip = readdirSync(scratch).find((name) => name.endsWith(".zip"));
  execFileSync("cmake", ["-E", "tar", "xf", zip], { cwd: scratch });
  return join(scratch, zip.replace(/\.zip$/, ""));
}

const windowsPath = (path) => `Z:${path.replaceAll("/", "\\")}`;

function write(file, content) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, content);
}

/** Puts a program there that prints its arguments. */
const placeChild = (file) => cpSync(join(BUILD, "tests", "tw_test_child.exe"), file);

/** Puts the stand-in browser there, which records what it is asked. */
const placeBrowser = (file) => cpSync(join(BUILD, "tests", "tw_test_browser.exe"), file);

/** The words that run a program. Wine sets the user's folders itself, so the variables are set from inside it. */
function runWith(name, args, env) {
  const variables = {
    USERPROFILE: windowsPath(scratch),
    APPDATA: windowsPath(join(scratch, "roaming")),
    LOCALAPPDATA: windowsPath(join(scratch, "local")),
    ...env,
  };
  const words = [WINE, join(BUILD, "tests", "tw_test_child.exe"), "run-with"];
  words.push(...Object.entries(variables).map((entry) => entry.join("=")), "--");
  return [...words, windowsPath(join(installed, `${name}.exe`)), ...args];
}

/** Runs a program to its end. */
function run(name, args, { env, input = "" } = {}) {
  const words = runWith(name, args, env);
  return new Promise((resolve) => {
    const ended = (error, stdout, stderr) => resolve({ status: error?.code ?? 0, stdout, stderr });
    execFile(words[0], words.slice(1), { cwd: scratch }, ended).stdin.end(input);
  });
}

test("the .zip holds the programs, which carry their resources and need only system DLLs", () => {
  const programs = readdirSync(join(BUILD, "bin")).filter((name) => name.endsWith(".exe"));
  assert.deepEqual(readdirSync(installed).sort(), [...programs, "resources"].sort());
  assert.ok(programs.includes("Tidewell.exe"));

  for (const name of programs) {
    const file = join(installed, name);
    const headers = execFileSync("x86_64-w64-mingw32-objdump", ["-p", file], { encoding: "utf8", maxBuffer: 1e9 });
    // The desktop program opens no console window.
    const subsystem = name === "Tidewell.exe" ? "Windows GUI" : "Windows CUI";
    assert.match(headers, new RegExp(`^Subsystem\\s+\\w+\\s+\\(${subsystem}\\)`, "m"), name);
    for (const [, dll] of headers.matchAll(/DLL Name: (.*)/g)) assert.match(dll, SYSTEM_DLL, `${file} needs ${dll}`);
    const bytes = readFileSync(file);
    assert.ok(bytes.includes("ProductVersion\0", "utf16le") && bytes.includes("Microsoft.Windows.Common-Controls"));
    // Declared for Windows 10 and 11, which otherwise report an older version to it.
    assert.ok(bytes.includes('<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'), name);
  }
});

test("tidewell-launcher starts the gateway from the resources beside it", async () => {
  const resources = join(installed, "resources");
  for (const name of ["tidewell-gateway.mjs", "package.json", "node_modules/any"]) write(join(resources, name), "");
  placeChild(join(resources, "node.exe"));
  const { status, stdout, stderr } = await run("tidewell-launcher", ["--gateway-port", "28790"]);
  assert.equal(status, 0, stderr);
  assert.ok(stdout.startsWith(`${windowsPath(resources)}\\tidewell-gateway.mjs|gateway|--port|28790|`), stdout);
});

test("tidewell-tools writes inside the user's folders only, and hands quotes to cmd as they are", async () => {
  const tool = (name, parameters) => run("tidewell-tools", [name, "-"], { input: JSON.stringify(parameters) });
  const file = join(scratch, "Documents", "Grüße.txt");
  write(file, "");
  assert.equal((await tool("write_file", { path: windowsPath(file), content: "a\nb" })).status, 0);
  assert.equal(readFileSync(file, "utf8"), "a\nb");

  const escaped = await tool("write_file", { path: `${windowsPath(dirname(file))}\\..\\escaped.txt`, content: "" });
  assert.match(escaped.stderr, /is outside the allowed paths/);
  const echoed = await tool("bash_run", { command: 'echo "a b"', cwd: windowsPath(dirname(file)) });
  assert.match(echoed.stdout, /"a b"/, echoed.stderr);
});

test("tw-agent-runner asks the cloud for what is due", async (t) => {
  const cloud = await startCloud();
  t.after(cloud.close);
  const env = { NIMBRA_BASE: cloud.url, TW_AGENT_RUNNER_JWT: cloud.issueToken("free@nimbra.example") };
  const { stdout, stderr } = await run("tw-agent-runner", ["--once"], { env });
  assert.equal(stdout, "launched=0 skipped=0 failed=0\n", stderr);
  assert.equal(cloud.requests[0].status, 200);
});

test("tw-agent-worker hands the prompt to the client as one argument", async () => {
  const folder = join(scratch, "run");
  const prompt = 'Say "hi" & stop\\';
  const request = { run_id: 1, task_id: 1, prompt, base_url: "http://127.0.0.1:1", jwt: "ey", scheduled_for: "" };
  write(join(folder, "meta.json"), JSON.stringify(request));
  placeChild(join(installed, "twcli.exe"));
  const env = { NIMBRA_BASE: request.base_url };
  const { stderr } = await run("tw-agent-worker", ["--run-dir", windowsPath(folder)], { env });
  assert.equal(readFileSync(join(folder, "stdout.log"), "utf8"), `ask|${prompt}|--json`, stderr);
  assert.match(readFileSync(join(folder, "done"), "utf8"), /^succeeded/);
});

test("tidewell-pair registers its identity and seals a secret that the phone can open", async (t) => {
  const cloud = await startCloud();
  t.after(cloud.close);
  const identity = join(scratch, "pairing", "identity.json");
  const args = [join(installed, "tidewell-pair.exe"), "--print-info", "--identity-file", windowsPath(identity)];
  const env = { ...process.env, NIMBRA_BASE: cloud.url, NIMBRA_API_KEY: cloud.issueToken() };
  const server = new Process(WINE, args, { env });
  t.after(() => server.kill("SIGKILL"));

  const { port } = JSON.parse(await server.firstLine());
  const session = await new Phone("Zoë's").pair(`http://127.0.0.1:${port}`);
  assert.equal(session.secret.length, 32);
  const [desktop] = cloud.desktops();
  assert.equal(desktop.id, JSON.parse(readFileSync(identity, "utf8")).instance_id);
  assert.equal(desktop.paired_devices[0].device_name, "Zoë's");
});

test("tw-terminal runs a tool with what is typed into its form, and quits", async (t) => {
  const cloud = await startCloud();
  t.after(cloud.close);
  const form_schema = { type: "object", properties: { name: { type: "string" } } };
  const client_manifest = { tools: [{ name: "greet", description: "", form_schema }] };
  const answer = { outputs: "Well met.", duration_ms: 1, module_id: "kit", tool: "greet", run_id: "1" };
  cloud.answer("GET /v1/modules/installed", 200, { modules: [{ module_id: "kit", client_manifest }] });
  cloud.answer("POST /v1/modules/:id/run", 200, answer);
  write(join(scratch, "session.json"), JSON.stringify({ token: cloud.issueToken(), nimbra_base: cloud.url }));

  // Wine leaves the last frame on screen and the cursor at its edge, hence the new line.
  const terminal = new Tmux(
    { home: scratch, env: { ...process.env, XDG_RUNTIME_DIR: scratch } },
    `'${WINE}' '${join(installed, "tw-terminal.exe")}' --session-file session.json
     code=$?; echo; echo "exit $code"; exec sleep 600`,
  );
  try {
    await terminal.waitFor("1 modules loaded");
    terminal.press("Enter");
    terminal.type("Zoë");
    terminal.press("Enter");
    await terminal.waitFor("Well met.");
    assert.deepEqual(cloud.requests.at(-1).body.inputs, { name: "Zoë" });
    terminal.type("q");
    await terminal.waitFor("exit 0");
  } finally {
    terminal.close();
  }
});

/** The desktop program's log in the sandbox. */
const desktopLog = () => readFileSync(join(scratch, "roaming", "Tidewell", "tidewell.log"), "utf8");

test("Tidewell.exe says that no browser was found, and exits with an error after its exit steps", async (t) => {
  const cloud = await startCloud();
  t.after(cloud.close);
  const { status, stderr } = await run("Tidewell", [], { env: { NIMBRA_BASE: cloud.url } });
  assert.notEqual(status, 0);
  const said = stderr.match(/^\[tidewell\] no browser found: (.*)$/m)?.[1];
  assert.match(said ?? "", /Edge/, stderr);
  assert.ok(desktopLog().includes(said), desktopLog());
  assert.match(stderr, /exit — killing launcher child/);
});

/** The Unix processes of the Windows programs started from `file`. */
function processesOf(file) {
  const started = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").startsWith(`${windowsPath(file)}\0`);
    } catch {
      return false; // Gone meanwhile.
    }
  };
  return readdirSync("/proc").map(Number).filter(Boolean).filter(started);
}

/**
 * A Wine prefix whose programs can make top-level windows without a display, as those of Windows can: Wine's null
 * driver. Its message boxes would wait for ever, so only the tests of hidden windows use it.
 */
const windowed = (() => {
  let prefix;
  return () => {
    if (prefix) return prefix;
    prefix = join(scratch, "windowed");
    const env = { ...process.env, WINEPREFIX: prefix };
    execFileSync(WINE, ["reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/d", "null", "/f"], { env });
    // The driver is chosen as the desktop starts.
    execFileSync("/usr/lib/wine/wineserver64", ["-k"], { env });
    after(() => spawnSync("/usr/lib/wine/wineserver64", ["-k"], { env }));
    return prefix;
  };
})();

/** Tells the hidden session windows of `program` to close, or that the session ends, as Windows would. */
function tell(program, what) {
  const env = { ...process.env, WINEPREFIX: windowed() };
  return execFileSync(WINE, [join(BUILD, "tests", "tw_test_child.exe"), "tell", program, what], { env, encoding: "utf8" });
}

/**
 * Starts Tidewell.exe with the stand-in browser, which records what it is asked; `name` keeps it apart. With `go`, the
 * start waits until that file exists, so that several can be released at once.
 */
async function startDesktop(t, name, env = {}, { prefix, go } = {}) {
  const cloud = await startCloud();
  t.after(cloud.close);
  const browser = join(scratch, name, "msedge.exe");
  placeBrowser(browser);
  const record = join(scratch, name, "record.jsonl");
  env = { NIMBRA_BASE: cloud.url, TIDEWELL_BROWSER: windowsPath(browser), TW_BROWSER_RECORD: windowsPath(record), ...env };
  const wine = prefix ? { env: { ...process.env, WINEPREFIX: prefix } } : {};
  const words = runWith("Tidewell", [], env);
  const wait = 'while [ ! -e "$0" ]; do :; done; exec "$@"';
  const desktop = go ? new Process("sh", ["-c", wait, go, ...words], wine) : new Process(WINE, words.slice(1), wine);
  t.after(() => {
    desktop.kill("SIGKILL");
    for (const pid of processesOf(browser)) process.kill(pid, "SIGKILL");
  });
  const recorded = () => {
    const lines = readFileSync(record, "utf8").split("\n").filter(Boolean);
    return lines.map((line) => JSON.parse(line));
  };
  const served = () =>
    desktop.until(
      () => recorded().find((entry) => entry.fulfilled?.startsWith("https://tidewell.localhost/")),
      "the web UI's page to be served to the browser",
    );
  const activated = () => recorded().filter((entry) => entry.method === "Target.activateTarget").length;
  return { desktop, browser, recorded, served, activated, env, wine };
}

test("Tidewell.exe loads its page in the browser that it names, which ends when Tidewell is killed", async (t) => {
  const { desktop, browser, recorded } = await startDesktop(t, "Edge");

  const page = await desktop.until(
    () => recorded().find((entry) => entry.fulfilled?.startsWith("https://tidewell.localhost/")),
    "the web UI's page to be served to the browser",
  );
  assert.equal(page.status, 200);
  assert.match(page.body, /^<!doctype html>/i);
  assert.match(desktopLog(), /main window created/);

  const { started } = recorded()[0];
  assert.ok(started.args.some((arg) => arg.startsWith("--remote-debugging-io-pipes=")), started.args.join(" "));
  assert.ok(!started.args.some((arg) => arg.startsWith("--remote-debugging-port")), started.args.join(" "));
  // The profile, with its caches, stays on this machine.
  const profile = join(scratch, "local", "com.velmoracloud.tidewell", "webview", "chromium");
  assert.ok(started.args.includes(`--user-data-dir=${windowsPath(profile)}`), started.args.join(" "));

  // Ended as the task manager or a crash would end it, Tidewell has no say: the job ends the browser.
  assert.equal(processesOf(browser).length, 1);
  execFileSync(WINE, [join(BUILD, "tests", "tw_test_child.exe"), "kill", String(started.parent)]);
  await desktop.exited();
  await until(() => processesOf(browser).length === 0, "the browser to end");
});

test("Tidewell.exe starts a browser that ends before its window opens once more, then says what happened", async (t) => {
  const updated = await startDesktop(t, "Edge updated", { TW_BROWSER_END_EARLY: "1" });
  await updated.desktop.until(
    () => updated.recorded().find((entry) => entry.fulfilled?.startsWith("https://tidewell.localhost/")),
    "the web UI's page to be served to the second browser",
  );
  const starts = updated.recorded().filter((entry) => entry.started);
  assert.equal(starts.length, 2);
  assert.match(updated.desktop.stderr, /ended before it opened its window \(exit code 21\); starting it once more/);
  execFileSync(WINE, [join(BUILD, "tests", "tw_test_child.exe"), "kill", String(starts[1].started.parent)]);
  await updated.desktop.exited();

  const ending = await startDesktop(t, "Edge ending", { TW_BROWSER_END_EARLY: "2" });
  assert.equal(await ending.desktop.exited(), 1, ending.desktop.stderr);
  assert.equal(ending.recorded().filter((entry) => entry.started).length, 2);
  const said = /the browser \(.*msedge\.exe 131\.0\.2903\.70\) ended before it opened its window, with exit code 21/;
  assert.match(ending.desktop.stderr, said);
  assert.match(ending.desktop.stderr, /exit — killing launcher child/);
});

test("Tidewell.exe runs its exit steps when its window is closed, and closes the browser", async (t) => {
  const { desktop, browser, recorded } = await startDesktop(t, "Edge closed", { TW_BROWSER_CLOSE_PAGE: "1" });
  assert.equal(await desktop.exited(), 0, desktop.stderr);
  assert.match(desktop.stderr, /exit — killing launcher child/);
  assert.equal(recorded().at(-1).method, "Browser.close");
  await until(() => processesOf(browser).length === 0, "the browser to end");
});

const REQUESTS_TO_END = {
  "its hidden window is closed, as taskkill does": ["close", /^told 1$/m],
  "the session ends": ["end-session", /^may end: true\ntold 1$/m],
};

for (const [request, [what, answer]] of Object.entries(REQUESTS_TO_END)) {
  test(`Tidewell.exe runs its exit steps and closes the browser when ${request}`, async (t) => {
    const { desktop, browser, recorded, served } = await startDesktop(t, `Edge ${what}`, {}, { prefix: windowed() });
    await served();
    assert.match(tell("Tidewell.exe", what), answer);
    assert.equal(await desktop.exited(), 0, desktop.stderr);
    assert.match(desktop.stderr, /exit — killing launcher child/);
    assert.equal(recorded().at(-1).method, "Browser.close");
    await until(() => processesOf(browser).length === 0, "the browser to end");
  });
}

test("a console program ends in order when its hidden window is closed", async (t) => {
  const env = { ...process.env, WINEPREFIX: windowed() };
  const args = [join(installed, "tidewell-pair.exe"), "--print-info", "--ephemeral-identity"];
  const server = new Process(WINE, args, { env });
  t.after(() => server.kill("SIGKILL"));
  await server.firstLine();
  assert.match(tell("tidewell-pair.exe", "close"), /^told 1$/m);
  assert.equal(await server.exited(), 0, server.stderr);
});

test("a second Tidewell.exe on the same profile hands over to the first, which brings its window forward", async (t) => {
  const first = await startDesktop(t, "Edge first", {}, { prefix: windowed() });
  await first.served();
  const second = new Process(WINE, runWith("Tidewell", [], first.env).slice(1), first.wine);
  t.after(() => second.kill("SIGKILL"));
  assert.equal(await second.exited(), 0, second.stderr);
  assert.match(second.stderr, /Tidewell already runs for this profile: its window comes forward/);
  await first.desktop.until(() => first.recorded().some((entry) => entry.method === "Target.activateTarget"));
  assert.match(first.desktop.stderr, /another start handed over: the window comes forward/);
  assert.equal(first.recorded().filter((entry) => entry.started).length, 1);
  assert.equal(first.desktop.status, undefined);
  // Asked to end, as the user would: a kill of its Wine process would leave the program itself running.
  assert.match(tell("Tidewell.exe", "close"), /^told 1$/m);
  assert.equal(await first.desktop.exited(), 0, first.desktop.stderr);
});

test("the hidden windows' own tests pass where Wine makes windows", () => {
  const env = { ...process.env, WINEPREFIX: windowed() };
  const filter = "--gtest_filter=WindowsHandOver.*:WindowsTerminationWatch.*";
  const output = execFileSync(WINE, [join(BUILD, "tests", "tw_platform_tests.exe"), filter], { env, encoding: "utf8" });
  assert.match(output, /\[ {2}PASSED {2}\] 5 tests/);
  assert.doesNotMatch(output, /SKIPPED/);
});

test("two Tidewell.exe released at the same instant leave one, whose window each later start brings forward", async (t) => {
  // The race is lost only now and then: a few rounds.
  for (let round = 0; round < 3; ++round) {
    const go = join(scratch, `go-${round}`);
    const both = [];
    for (const side of ["left", "right"]) {
      both.push(await startDesktop(t, `Edge ${side} ${round}`, {}, { prefix: windowed(), go }));
    }
    await until(() => both.every(({ desktop }) => readFileSync(`/proc/${desktop.pid}/cmdline`, "utf8").includes(go)));
    write(go, "");
    const ended = await Promise.race(both.map((one) => one.desktop.exited().then(() => one)));
    const survivor = both.find((one) => one !== ended);
    assert.equal(ended.desktop.status, 0, ended.desktop.stderr);
    assert.match(ended.desktop.stderr, /Tidewell already runs for this profile: its window comes forward/);
    await survivor.desktop.until(() => survivor.activated() === 1, "the survivor's window to come forward");

    const later = new Process(WINE, runWith("Tidewell", [], survivor.env).slice(1), survivor.wine);
    t.after(() => later.kill("SIGKILL"));
    assert.equal(await later.exited(), 0, later.stderr);
    await survivor.desktop.until(() => survivor.activated() === 2, "the survivor's window to come forward again");
    assert.match(tell("Tidewell.exe", "close"), /^told 1$/m);
    assert.equal(await survivor.desktop.exited(), 0, survivor.desktop.stderr);
  }
});

test("a second Tidewell.exe on a stopped one gives up after a few seconds, says what to do, and fails", async (t) => {
  const first = await startDesktop(t, "Edge stopped", {}, { prefix: windowed() });
  await first.served();
  const [stopped] = processesOf(join(installed, "Tidewell.exe"));
  process.kill(stopped, "SIGSTOP");
  t.after(() => process.kill(stopped, "SIGCONT"));

  const second = new Process(WINE, runWith("Tidewell", [], first.env).slice(1), first.wine);
  t.after(() => second.kill("SIGKILL"));
  await second.until(() => /Tidewell could not start/.test(second.stderr), "the second start to give up");
  assert.match(
    second.stderr,
    /Tidewell already runs for this profile but does not answer \(its window does not answer\)\. Close that Tidewell, or end it in the system's task manager/,
  );
  // Its message box waits for the user's OK.
  await until(() => /^told 1$/m.test(tell("Tidewell.exe", "dismiss")), "the message box");
  assert.equal(await second.exited(), 1);

  // The message that timed out is gone; the first one runs on as before.
  process.kill(stopped, "SIGCONT");
  assert.match(tell("Tidewell.exe", "close"), /^told 1$/m);
  assert.equal(await first.desktop.exited(), 0, first.desktop.stderr);
});
