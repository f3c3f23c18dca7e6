import { once } from "node:events";
import { createServer } from "node:http";

export const GATEWAY_PORT = 28789;

/**
 * Serves one HTML page at every path of a loopback port until the test `t` ends, and returns its origin. `routes` maps
 * a path, without its query, to a function that answers it instead: `(request, response) => ...`.
 */
export async function servePage(t, { port = 0, html = "<p>A page</p>", headers = {}, routes = {} } = {}) {
  const server = createServer((request, response) => {
    const route = routes[new URL(request.url, "http://localhost").pathname];
    if (route) return route(request, response);
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8", ...headers }).end(`<!doctype html>${html}`);
  });
  await once(server.listen(port, "127.0.0.1"), "listening");
  t.after(async () => {
    server.close().closeAllConnections();
    await once(server, "close");
  });
  return `http://127.0.0.1:${server.address().port}`;
}
