import { freePort, listens } from "./process.mjs";

const REQUEST_LIMIT_MS = 150_000;

async function request(method, url, body) {
  const signal = AbortSignal.timeout(REQUEST_LIMIT_MS);
  const response = await fetch(url, { method, body: body && JSON.stringify(body), signal });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`WebDriver: ${value.error} ${value.message}`);
  return value;
}

/**
 * Starts a program that has a WebKitGTK window, and attaches WebDriver to it. The program is our child, not the
 * driver's, so that tests can signal it and see its output and exit code.
 */
export async function startAutomated(sandbox, file, env) {
  const target = await freePort();
  const process = sandbox.start(file, ["--automation"], {
    env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${target}` },
  });
  await process.until(() => listens(target), "the window");

  const port = await freePort();
  const driver = sandbox.start("WebKitWebDriver", [`--port=${port}`, `--target=127.0.0.1:${target}`]);
  await driver.until(() => listens(port), "WebKitWebDriver");
  process.child.on("exit", () => driver.kill());

  const sessions = `http://127.0.0.1:${port}/session`;
  const alwaysMatch = { unhandledPromptBehavior: "ignore", timeouts: { script: REQUEST_LIMIT_MS } };
  const { sessionId } = await process.until(
    () => request("POST", sessions, { capabilities: { alwaysMatch } }),
    "a WebDriver session",
  );
  return { process, send: (method, path, body) => request(method, `${sessions}/${sessionId}${path}`, body) };
}
