import assert from "node:assert/strict";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
import { connect } from "node:net";
import { test } from "node:test";
import { Phone } from "../../standins/phone/phone.mjs";
import { program, Sandbox } from "./support/app.mjs";
import { freePort } from "./support/process.mjs";

const PAIR = program("tidewell-pair");

async function serve(sandbox, args, { openFiles } = {}) {
  const command = [PAIR, "--print-info", ...args];
  if (openFiles) command.unshift("prlimit", `--nofile=${openFiles}`);
  const server = sandbox.start(command[0], command.slice(1), {
    env: { NIMBRA_API_KEY: sandbox.cloud.issueToken() },
  });
  const info = JSON.parse(await server.firstLine());
  return { server, info, url: `http://127.0.0.1:${info.port}` };
}

/** Sends `bytes` and nothing more, and returns all that comes back before the connection ends. */
function exchange(port, bytes) {
  return new Promise((resolve) => {
    const pieces = [];
    const socket = connect(port, "127.0.0.1").on("error", () => {});
    socket.on("data", (piece) => pieces.push(piece)).on("close", () => resolve(Buffer.concat(pieces).toString()));
    socket.end(bytes, "latin1");
  });
}

test("a phone pairs on the chosen port, with the identity that is printed", async (t) => {
  const sandbox = await Sandbox.create(t);
  const port = String(await freePort());
  const { server, info, url } = await serve(sandbox, ["--port", port, "--identity-file", "key.json"]);
  assert.deepEqual([String(info.port), info.identity_path], [port, "key.json"]);

  const session = await new Phone("Ann's").pair(url);
  assert.deepEqual([session.secret.length, session.capabilities.length], [32, 7]);
  assert.ok(Math.abs(session.expires_at - Date.now() / 1000 - 30 * 86_400) < 600);
  const [desktop] = sandbox.cloud.desktops();
  assert.equal(desktop.id, JSON.parse(sandbox.read("key.json")).instance_id);
  assert.deepEqual([desktop.public_key, desktop.paired_devices[0].device_name], [info.public_key, "Ann's"]);

  assert.equal((await sandbox.run(PAIR, ["--port", port, "--ephemeral-identity"])).status, 2);
  server.kill("SIGINT");
  assert.equal(await server.exited(), 0);
});

test("a web page can neither pair nor probe", async (t) => {
  const sandbox = await Sandbox.create(t);
  const { server, url } = await serve(sandbox, ["--identity-file", "key.json"]);
  const body = JSON.stringify({ phone_pubkey_b64: new Phone().publicKey.toString("base64"), device_name: "A page" });
  for (const [method, path] of [
    ["GET", "/pair/health"],
    ["POST", "/pair/initiate"],
  ]) {
    const headers = { Origin: "http://attacker.example", "Content-Type": "text/plain" };
    const answer = await fetch(`${url}${path}`, { method, headers, body: method === "POST" ? body : undefined });
    assert.deepEqual(
      [answer.status, await answer.json()],
      [403, { detail: "pairing requests from a web page are refused", error: "forbidden_origin" }],
    );
  }
  assert.deepEqual(sandbox.cloud.desktops()[0].paired_devices, []);
  assert.equal((await new Phone().pair(url)).secret.length, 32);
  server.kill("SIGINT");
  assert.equal(await server.exited(), 0);
});

test("each way of not starting has its exit code, and leaves nothing behind", async (t) => {
  const sandbox = await Sandbox.create(t);
  sandbox.write("broken.json", "{");
  const cases = [
    [["--help"], 0, /Usage: tidewell-pair/],
    [["--detach"], 1, /^\[tidewell-pair\] --detach is not supported/],
    [["--bind", "lan"], 2, /--bind lan is not yet implemented/],
    [["--bind", "tailnet"], 2, /--bind tailnet is not yet implemented/],
    [["--identity-file", "broken.json"], 3, /identity error: EOF/],
    [[], 3, /^\[tidewell-pair\] could not determine user data dir \(XDG_DATA_HOME unset\?\)$/m, { HOME: undefined }],
  ];
  for (const [args, code, message, env] of cases) {
    const { status, stderr } = await sandbox.run(PAIR, args, { env });
    assert.equal(status, code, stderr);
    assert.match(stderr, message);
  }
  assert.deepEqual([readdirSync(sandbox.home), sandbox.cloud.requests], [["broken.json"], []]);
});

test("a registration that the cloud refuses is reported, and the server starts all the same", async (t) => {
  const sandbox = await Sandbox.create(t);
  const server = sandbox.start(PAIR, ["--print-info", "--identity-file", "key.json"]);
  const info = JSON.parse(await server.firstLine());
  await server.until(() => /register_desktop_self failed/.test(server.stderr), "the report");
  assert.match(
    server.stderr,
    /^\[tidewell-pair\] register_desktop_self failed: .+ \(is NIMBRA_API_KEY set\? did you log in via the GUI\?\)$/m,
  );
  assert.equal((await fetch(`http://127.0.0.1:${info.port}/pair/health`)).status, 200);
  server.kill("SIGINT");
  assert.equal(await server.exited(), 0);
});

test("Ctrl+C while the cloud is slow to register ends the start, and starts no server", async (t) => {
  const sandbox = await Sandbox.create(t);
  sandbox.cloud.stall("PUT /v1/users/me/desktops/:id");
  const server = sandbox.start(PAIR, ["--print-info"], { env: { NIMBRA_API_KEY: sandbox.cloud.issueToken() } });
  await server.until(() => sandbox.cloud.requestsTo("PUT /v1/users/me/desktops/:id").length === 1, "the registration");
  server.kill("SIGINT");
  assert.equal(await server.exited(), 0);
  assert.deepEqual([server.stdout, server.stderr], ["", ""]);
});

test("any bytes get a JSON error or a closed connection, and the server goes on", async (t) => {
  const sandbox = await Sandbox.create(t);
  const { server, info, url } = await serve(sandbox, ["--ephemeral-identity"]);
  const stalled = connect(info.port, "127.0.0.1").on("error", () => {});
  await once(stalled, "connect");
  stalled.write("POST /pair/initiate HTTP/1.1\r\nContent-Length: 9\r\n\r\n{");

  const post = (headers, body = "") => `POST /pair/initiate HTTP/1.1\r\n${headers}\r\n\r\n${body}`;
  const hostile = [
    "",
    "\r\n\r\n",
    "\x16\x03\x01\x00\xff\n",
    "GET /\xff\xfe%zz%u HTTP/1.1\r\n\r\n",
    "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n",
    "CONNECT example.org:443 HTTP/1.1\r\n\r\n",
    "A".repeat(5_000_000),
    post("Host: x"),
    post("X: y\r\n".repeat(100_000)),
    post("Content-Length: -1", "{}"),
    post("Content-Length: 99999999999999999999", "{}"),
    post("Content-Length: 70000", "[".repeat(70_000)),
    post("Transfer-Encoding: chunked", `ffffffffffff\r\n${"x".repeat(1_000_000)}`),
    post("Transfer-Encoding: chunked", "f".repeat(1_000_000)),
    post("Range: bytes=0-1,5-2\r\nAccept-Encoding: gzip"),
    post(`Range: bytes=${"9".repeat(50)}-`),
    post(`Range: bytes=0-${",-".repeat(4000)}`),
    post("Content-Type: multipart/form-data; boundary=b\r\nContent-Encoding: br\r\nContent-Length: 3", "--b"),
  ];
  for (const bytes of hostile) {
    const answer = await exchange(info.port, bytes);
    if (answer === "") continue;
    const [head, body] = answer.split("\r\n\r\n");
    assert.match(head, /^HTTP\/1\.1 40\d .*Content-Type: application\/json/s, bytes.slice(0, 80));
    assert.deepEqual(Object.keys(JSON.parse(body)), ["detail", "error"]);
  }

  const health = await (await fetch(`${url}/pair/health`)).json();
  assert.deepEqual(health, { bound_port: info.port, instance_id: null, ok: true });
  server.kill("SIGTERM");
  assert.equal(await server.exited(), 0);
  stalled.destroy();
});

test("the server may open as many files as the system allows it", async (t) => {
  const sandbox = await Sandbox.create(t);
  const { server } = await serve(sandbox, ["--ephemeral-identity"], { openFiles: "256:4096" });
  const limits = readFileSync(`/proc/${server.pid}/limits`, "utf8");
  assert.match(limits, /^Max open files\s+4096\s+4096\s/m);
  server.kill("SIGINT");
  assert.equal(await server.exited(), 0);
});
