import assert from "node:assert/strict";
import { test } from "node:test";
import { program, Sandbox } from "./support/sandbox.mjs";
import { Tmux } from "./support/tmux.mjs";
import { until } from "./support/wait.mjs";

const PROGRAM = program("tw-terminal");
const LIST = "GET /v1/modules/installed";
const RUN = "POST /v1/modules/:id/run";

const SURVEY = {
  name: "survey",
  description: "Has every kind of field.",
  form_schema: {
    type: "object",
    required: ["a_name"],
    properties: {
      a_name: { type: "string", title: "Name" },
      b_notes: { type: "string", format: "textarea" },
      c_age: { type: "integer", title: "Age", minimum: 18 },
      d_ratio: { type: "number", default: 0.5 },
      e_size: { type: "string", enum: ["small", "large"] },
      f_agree: { type: "boolean" },
      g_blank: { type: "string" },
    },
  },
};

const listing = (name, tools) => ({ modules: [{ module_id: "kit", name, client_manifest: { tools } }] });
const ran = (outputs) => ({ outputs, duration_ms: 12, module_id: "kit", tool: "survey", run_id: "7" });

/** Starts the program in a shell that records its id and exit code, and the terminal's modes before and after. */
async function start(t, { prepare, args = "", prefix = "" } = {}) {
  const sandbox = await Sandbox.create(t);
  const { cloud } = sandbox;
  const session = { token: cloud.issueToken(), nimbra_base: cloud.url, email: "ann@example.org" };
  sandbox.write(".local/share/velmora/session.json", JSON.stringify(session));
  prepare?.(cloud);
  const terminal = new Tmux(
    sandbox,
    `stty -g >before; ${prefix} sh -c 'echo $$ >pid; exec "$@"' sh '${PROGRAM}' ${args}
     code=$?; echo $code >code; stty -g >after; echo "exit $code"; exec sleep 600`,
  );

  /** Waits for the end, checks that the terminal is as it was, and returns the screen. */
  async function restored(code) {
    const screen = await terminal.waitFor(`exit ${code}`);
    assert.equal(sandbox.read("after"), sandbox.read("before"));
    assert.equal(terminal.ask("#{alternate_on} #{mouse_any_flag} #{keypad_cursor_flag} #{cursor_flag}"), "0 0 0 1");
    return screen;
  }
  return { sandbox, cloud, terminal, restored };
}

test("a user fills in a form, runs the tool, scrolls, reads the help and quits", async (t) => {
  const lines = Array.from({ length: 60 }, (_, i) => `line ${i + 1}.`);
  const { cloud, terminal, restored } = await start(t, {
    prepare(cloud) {
      cloud.answer(LIST, 200, listing("Kit", [{ name: "first", description: "" }, SURVEY]));
      cloud.answer(RUN, 200, ran(lines.join("\n")));
    },
  });
  await terminal.waitFor(/ann@example.org.*▶ Kit · first.*1 modules loaded/s);
  terminal.press("Down", "Enter", "Enter");
  await terminal.waitFor("Validation: `Name` is required");

  terminal.type("q? 日本x語");
  terminal.press("Left", "BSpace", "Tab", "M-n");
  terminal.type("\x1b[99;9~ote"); // A key that no terminal description knows.
  terminal.press("Tab", "1", "7", "Tab", "Tab");
  terminal.type("large");
  terminal.press("Tab", "Space", "Enter");
  await terminal.waitFor(/\[q\? 日本語\].*☑.*Validation: `Age` must be ≥ 18/s);
  terminal.press("BTab", "BTab", "BTab", "BSpace", "9", "Enter");
  await terminal.waitFor(/Ran in 12 ms.*line 1\..*survey ran in 12 ms \(id 7\)/s);
  assert.deepEqual(
    cloud.requestsTo(RUN).map(({ body }) => body.inputs),
    [{ a_name: "q? 日本語", b_notes: "note", c_age: 19, d_ratio: 0.5, e_size: "large", f_agree: true }],
  );

  terminal.press("PageDown", "PageDown", "Up");
  await terminal.waitFor(/Output ─+┐\n│line 20\./);
  terminal.press("?");
  await terminal.waitFor("Tidewell TUI — Keys");
  terminal.press("Escape", "Escape");
  await terminal.waitFor("Back to toolbar");
  terminal.press("q");
  assert.match(await restored(0), /Welcome to Tidewell TUI/);
});

test("a tool of the stand-in cloud runs, and a failed run says why", async (t) => {
  const { cloud, terminal } = await start(t);
  await terminal.waitFor("modules loaded");
  const runFirstTool = () => terminal.press("Enter", "BTab", "tides", "Enter");
  runFirstTool();
  await terminal.waitFor("(id run-1)");

  cloud.expireTokens();
  terminal.press("Enter");
  runFirstTool();
  await terminal.waitFor(/Error: POST .*401.* failed /s);
});

test("the layout follows the window down to a few cells and back", async (t) => {
  const { terminal } = await start(t, {
    prefix: "LANG=C",
    prepare: (cloud) => cloud.answer(LIST, 200, listing("道具箱 🌊 e\u0301", [SURVEY])),
  });
  await terminal.waitFor("▶ 道具箱 🌊 e\u0301 · survey");
  terminal.press("Enter", "BTab");
  terminal.resize(30, 9);
  await terminal.waitFor(/│▶ +g_blank +\[▏\].*│\n└─{28}┘/);
  terminal.resize(4, 2);
  await terminal.waitFor(/^─{4}\n Fi/);
  terminal.type("kept");
  terminal.resize(120, 40);
  await terminal.waitFor(/Name.*\[kept▏\].*└─{118}┘/s);
});

test("the cloud's texts cannot command the terminal", async (t) => {
  const attack = "\x1b]2;owned\x07\x1b[?1049l\u009b2J";
  const { terminal } = await start(t, {
    prepare(cloud) {
      cloud.answer(LIST, 200, listing(attack, [{ ...SURVEY, description: attack }]));
      cloud.answer(RUN, 200, ran(attack));
    },
  });
  await terminal.waitFor("▶ �]2;owned�");
  terminal.press("Enter", "x", "Enter");
  await terminal.waitFor("│�]2;owned��[?1049l�2J");
  assert.equal(terminal.ask("#{alternate_on} #{==:#{pane_title},owned}"), "1 0");
});

for (const [name, options, reason] of [
  ["is down", { args: "--nimbra-base http://127.0.0.1:1" }, /error[\s│]+sending[\s│]+request/],
  ["answers nonsense", { prepare: (cloud) => cloud.rubbish(LIST) }, /returned[\s│]+non-JSON/],
]) {
  test(`a cloud that ${name} is reported`, async (t) => {
    const { terminal, restored } = await start(t, options);
    assert.match(await terminal.waitFor(reason), /Could not load installed modules: GET/);
    terminal.press("q");
    assert.equal((await restored(0)).includes("Welcome to Tidewell TUI"), !options.args);
  });
}

test("while a run stalls, keys wait for it but Ctrl+C does not", async (t) => {
  const { cloud, terminal, restored } = await start(t);
  await terminal.waitFor("modules loaded");
  const release = cloud.stall(RUN);
  terminal.press("Enter", "BTab", "tides", "Enter");
  await terminal.waitFor("Running ");
  terminal.press("Enter");
  release();
  await terminal.waitFor("Back to toolbar");

  cloud.stall(RUN);
  terminal.press("Enter", "BTab", "tides", "Enter");
  await terminal.waitFor("Running ");
  terminal.press("C-c");
  await restored(0);
});

for (const signal of ["SIGTERM", "SIGHUP"]) {
  test(`${signal} restores the terminal, even during a request`, async (t) => {
    const { sandbox, terminal, restored } = await start(t, { prepare: (cloud) => cloud.stall(LIST) });
    await terminal.waitFor("Loading installed modules…");
    process.kill(Number(sandbox.read("pid")), signal);
    await restored(0);
  });
}

test("a terminal that goes without a signal ends the program", async (t) => {
  const { sandbox, terminal } = await start(t, { prefix: "trap '' HUP;", args: "2>errors" });
  await terminal.waitFor("modules loaded");
  terminal.close();
  assert.equal(await until(() => sandbox.read("code")), "1\n");
  assert.match(sandbox.read("errors"), /TUI loop error: the terminal was closed/);
});

for (const type of ["dumb", "no-such-type"]) {
  test(`a failed set-up (TERM=${type}) leaves the terminal as it was`, async (t) => {
    const { restored } = await start(t, { prefix: `TERM=${type}` });
    assert.match(await restored(2), new RegExp(`could not init terminal: .*"${type}"`));
  });
}

test("without a terminal it prints its help, its version, or why it cannot start", async (t) => {
  const sandbox = await Sandbox.create(t);
  const session = sandbox.write("session.json", '{"token":"t"}');
  for (const [args, status, stream, text] of [
    [["-V", "-h"], 0, "stdout", /^tidewell-terminal \S+ — Tidewell TUI.*\(default: https:/s],
    [["--version"], 0, "stdout", /^tidewell-terminal \S+\n$/],
    [["-h", "x"], 2, "stderr", /^error: unknown arg: x\n\(run with --help for usage\)\n$/],
    [[], 2, "stderr", /^error: could not read session file .*velmora\/session.json: .*\nhint: log in/],
    [["--session-file", session], 2, "stderr", /^could not init terminal: standard input and output must be/],
  ]) {
    const result = await sandbox.run(PROGRAM, args);
    assert.equal(result.status, status);
    assert.match(result[stream], text);
  }
});
