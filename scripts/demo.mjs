// The demo of scripts/run: Tidewell on the user's display, in the sandbox that the end-to-end tests use.

import { spawnSync } from "node:child_process";
import { once } from "node:events";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join, resolve } from "node:path";
import { DEMO, FREE, startCloud } from "../standins/cloud/server.mjs";
import { freePort, listens } from "../tests/e2e/support/process.mjs";
import { END_SIGNALS, program, ROOT, Sandbox } from "../tests/e2e/support/sandbox.mjs";
import { GATEWAY_PORT } from "../tests/e2e/support/site.mjs";

const FOLDER = join(ROOT, "build", "demo");
/** The home remembers the cloud's address and a token, so the next run has to honour both. */
const CLOUD_STATE = join(FOLDER, "cloud.json");

const user = process.env;
const quoted = (text) => `'${text.replaceAll("'", `'\\''`)}'`;

function readCloudState() {
  return existsSync(CLOUD_STATE) ? JSON.parse(readFileSync(CLOUD_STATE, "utf8")) : {};
}

/** The display, the colour scheme and the browser stay the user's own. */
function joinDesktop(sandbox) {
  Object.assign(sandbox.env, {
    LANG: user.LANG ?? sandbox.env.LANG,
    DISPLAY: user.DISPLAY,
    XAUTHORITY: user.XAUTHORITY ?? join(homedir(), ".Xauthority"),
    WAYLAND_DISPLAY: user.WAYLAND_DISPLAY && resolve(user.XDG_RUNTIME_DIR ?? "/", user.WAYLAND_DISPLAY),
  });

  const scheme = spawnSync("gsettings", ["get", "org.gnome.desktop.interface", "color-scheme"]).stdout;
  sandbox.setColorScheme(scheme?.includes("dark") ? "dark" : "light");

  // Outside the sandbox, the browser also stays open when the demo ends.
  const session = Object.keys(user).filter((name) => /^(HOME|PATH|LANG|BROWSER|XAUTH|XDG_|DBUS_)|DISPLAY$/.test(name));
  const variables = session.map((name) => quoted(`${name}=${user[name]}`));
  sandbox.fakeProgram("xdg-open", `exec env -i ${variables.join(" ")} xdg-open "$1"`);
}

/** Either of the first two settings replaces its stand-in; the others choose the window. */
function applySettings({ env }) {
  if (user.NIMBRA_BASE) Object.assign(env, { NIMBRA_BASE: user.NIMBRA_BASE, NIMBRA_API_URL: user.NIMBRA_BASE });
  if (user.TIDEWELL_RESOURCE_DIR) env.TIDEWELL_RESOURCE_DIR = resolve(user.TIDEWELL_RESOURCE_DIR);
  for (const name of ["TIDEWELL_WINDOW", "TIDEWELL_BROWSER"]) if (user[name]) env[name] = user[name];
}

function greet({ cloud, env }) {
  console.log(`\nTidewell demo. Its data is in ${FOLDER}; remove that folder to start afresh.`);
  if (env.NIMBRA_BASE === cloud.url) {
    console.log(`The cloud is a stand-in at ${cloud.url}. Sign in with`);
    for (const { email, password, tier } of [DEMO, FREE]) console.log(`  ${email}   password: ${password}   (${tier})`);
  }
  console.log("Close the window or press Ctrl+C to end it.\n");
}

async function runWindow(sandbox) {
  const app = sandbox.start(program("Tidewell"));
  app.child.stderr.pipe(process.stderr);
  for (const signal of END_SIGNALS) process.on(signal, () => app.kill());
  const [code] = await once(app.child, "exit");
  return code ?? 1;
}

async function demo() {
  if (await listens(GATEWAY_PORT)) {
    throw new Error(
      `port ${GATEWAY_PORT} is in use, and the demo would end the program that holds it. Stop that first.`,
    );
  }
  const { port = await freePort(), tokens } = readCloudState();
  if (await listens(port)) throw new Error(`port ${port} is in use. Is the demo running already?`);

  const sessions = new Map(tokens);
  const sandbox = new Sandbox(await startCloud({ port, sessions }), FOLDER);
  try {
    joinDesktop(sandbox);
    applySettings(sandbox);
    await sandbox.startKeyring();
    greet(sandbox);
    return await runWindow(sandbox);
  } finally {
    writeFileSync(CLOUD_STATE, JSON.stringify({ port, tokens: [...sessions] }));
    await sandbox.destroy();
  }
}

try {
  process.exitCode = await demo();
} catch (error) {
  console.error(`The demo cannot run: ${error.message}`);
  process.exitCode = 1;
}
