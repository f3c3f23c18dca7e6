// `gateway --port N [--bind loopback] [--auth none] [--allow-unconfigured]`: serves the chat page.

import { once } from "node:events";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { json } from "node:stream/consumers";
import { parseArgs } from "node:util";
import { complete } from "../lib/provider.mjs";

const OPTIONS = {
  port: { type: "string" },
  bind: { type: "string", default: "loopback" },
  auth: { type: "string", default: "none" },
  "allow-unconfigured": { type: "boolean" },
};

const FILES = new Map([
  ["/", ["index.html", "text/html"]],
  ["/assets/chat.css", ["assets/chat.css", "text/css"]],
  ["/assets/chat.js", ["assets/chat.js", "text/javascript"]],
]);

const text = (status, body) => ({ status, type: "text/plain", body });
const data = (status, value) => ({ status, type: "application/json", body: JSON.stringify(value) });

async function chat(request) {
  // Other sites cannot send this type without a preflight, which is never granted.
  if (request.headers["content-type"] !== "application/json") return data(415, { error: "Expected JSON." });
  const body = await json(request).catch(() => null);
  if (!Array.isArray(body?.messages)) return data(400, { error: "Expected a list of messages." });
  try {
    return data(200, await complete(body.messages));
  } catch (error) {
    return data(502, { error: error.message });
  }
}

async function route(request) {
  const [path] = request.url.split("?");
  if (request.method === "POST" && path === "/api/chat") return chat(request);
  if (path === "/assets/") return text(200, "chat.css\nchat.js\n");
  if (!FILES.has(path)) return text(404, "Not found\n");
  const [file, type] = FILES.get(path);
  return { status: 200, type, body: readFileSync(new URL(`../page/${file}`, import.meta.url)) };
}

export async function run(args) {
  const { port, bind, auth } = parseArgs({ args, options: OPTIONS }).values;
  if (!port) throw new Error("--port is required");
  if (bind !== "loopback" || auth !== "none") throw new Error("only --bind loopback with --auth none is supported");

  const server = createServer(async (request, response) => {
    const { status, type, body } = await route(request).catch((error) => text(500, error.message));
    response.writeHead(status, { "content-type": `${type}; charset=utf-8`, "cache-control": "no-store" }).end(body);
  });
  await once(server.listen(Number(port), "127.0.0.1"), "listening");
  console.log(`[gateway stand-in] listening on http://127.0.0.1:${port}/`);
}
