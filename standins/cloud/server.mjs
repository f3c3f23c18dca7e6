// A stand-in for the Nimbra cloud service. README.md says how to use and extend it.

import { once } from "node:events";
import { readdir } from "node:fs/promises";
import { createServer } from "node:http";
import { buffer } from "node:stream/consumers";
import { createFaults, DROP, targets } from "./faults.mjs";
import { found, HttpError, Reply } from "./http.mjs";
import { Router } from "./router.mjs";
import { DEMO, Users } from "./users.mjs";

export { DEMO, FREE } from "./users.mjs";

const ROUTES = new URL("routes/", import.meta.url);
/** Where the controls are served over HTTP. */
const CONTROLS = "/standin/";

async function readRequest(incoming) {
  const { pathname, searchParams } = new URL(incoming.url, "http://127.0.0.1");
  const raw = await buffer(incoming);
  return {
    method: incoming.method,
    path: pathname,
    query: Object.fromEntries(searchParams),
    headers: incoming.headers,
    raw,
    text: raw.toString(),
  };
}

/** A body that is not declared as JSON stays undefined, which `checkBody` refuses. */
function parseBody({ headers, text }) {
  if (text === "" || !headers["content-type"]?.startsWith("application/json")) return undefined;
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new HttpError(400, `the body is not JSON: ${error.message}`);
  }
}

function refusal(error) {
  if (error instanceof HttpError) return new Reply(error.status, { error: error.message });
  console.error(error);
  return new Reply(500, { error: `the stand-in failed: ${error.message}` });
}

function send(response, { status, body, headers }) {
  const verbatim = body === undefined || typeof body === "string" || Buffer.isBuffer(body);
  response.writeHead(status, { "Content-Type": verbatim ? "text/plain" : "application/json", ...headers });
  response.end(verbatim ? body : JSON.stringify(body));
}

/** Lets every file of routes/ add its routes, and gathers the controls that they return. */
async function loadAreas(service) {
  const controls = {};
  for (const file of (await readdir(ROUTES)).filter((name) => name.endsWith(".mjs")).sort()) {
    const { default: addRoutes } = await import(new URL(file, ROUTES));
    Object.assign(controls, await addRoutes(service));
  }
  return controls;
}

/**
 * Starts a service with freshly seeded state on a loopback port (0: any free one). Tokens are kept in the Map
 * `sessions`, when one is given, so that they can outlive the service.
 */
export async function startCloud({ port = 0, sessions } = {}) {
  const users = new Users(sessions);
  const router = new Router();
  const faults = createFaults();
  const requests = [];

  async function answer(request, signal) {
    request.body = parseBody(request);
    // The controls stay within reach, so that a fault set by hand on '*' can be lifted the same way.
    const substitute = request.path.startsWith(CONTROLS) ? undefined : await faults.intercept(request);
    if (substitute !== undefined) return substitute;
    const { handler, params, anonymous } = router.find(request.method, request.path);
    const user = anonymous ? undefined : users.authenticate(request.headers.authorization);
    const result = await handler({ ...request, params, user, signal });
    if (result instanceof Reply) return result;
    return new Reply(result === undefined ? 204 : 200, result);
  }

  async function serve(incoming, response) {
    const gone = new AbortController();
    response.on("close", () => gone.abort());
    const request = await readRequest(incoming);
    requests.push(request);
    const reply = await answer(request, gone.signal).catch(refusal);
    if (reply === DROP) return response.destroy();
    request.status = reply.status;
    return send(response, reply);
  }

  const server = createServer((incoming, response) => serve(incoming, response).catch(() => response.destroy()));
  await once(server.listen(port, "127.0.0.1"), "listening");
  const url = `http://127.0.0.1:${server.address().port}`;

  const controls = {
    ...faults.controls,
    issueToken: (email = DEMO.email) => users.issueToken(email),
    expireTokens: (token) => users.expire(token),
    ...(await loadAreas({ url, users, route: (...args) => router.add(...args) })),
  };

  // The same controls over HTTP, for whoever runs the stand-in by hand.
  router.add(
    `POST ${CONTROLS}:control`,
    async ({ params, text }) => {
      const result = await found(controls[params.control], "control")(...JSON.parse(text || "[]"));
      return { result };
    },
    { anonymous: true },
  );

  async function close() {
    const closed = new Promise((resolve) => server.close(resolve));
    server.closeAllConnections();
    await closed;
  }

  const requestsTo = (target) => requests.filter((request) => targets(target, request));
  return { ...controls, url, close, requests, requestsTo };
}
