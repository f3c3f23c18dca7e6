import { once } from "node:events";
import { createServer } from "node:http";

export const GATEWAY_PORT = 28789;

/** Serves one HTML page at every path of a loopback port until the test `t` ends, and returns its origin. */
export async function servePage(t, { port = 0, html = "<p>A page</p>", headers = {} } = {}) {
  const server = createServer((_request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8", ...headers }).end(`<!doctype html>${html}`);
  });
  await once(server.listen(port, "127.0.0.1"), "listening");
  t.after(async () => {
    server.close().closeAllConnections();
    await once(server, "close");
  });
  return `http://127.0.0.1:${server.address().port}`;
}
