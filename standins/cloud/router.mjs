// Finds the handler of a request.

import { HttpError } from "./http.mjs";

/** The values of the pattern's `:name` segments, or null when the path does not fit. */
export function matchPath(pattern, path) {
  const wanted = pattern.split("/");
  const given = path.split("/");
  if (wanted.length !== given.length) return null;
  const params = {};
  for (const [index, segment] of wanted.entries()) {
    if (segment.startsWith(":")) params[segment.slice(1)] = decodeURIComponent(given[index]);
    else if (segment !== given[index]) return null;
  }
  return params;
}

export class Router {
  #routes = [];

  /** `line` is a method and a path pattern, such as 'GET /v1/tasks/:id'. The first route that fits wins. */
  add(line, handler, { anonymous = false } = {}) {
    const [method, pattern] = line.split(" ");
    this.#routes.push({ method, pattern, handler, anonymous });
  }

  find(method, path) {
    const fitting = this.#routes
      .map((route) => ({ ...route, params: matchPath(route.pattern, path) }))
      .filter((route) => route.params);
    if (fitting.length === 0) throw new HttpError(404, `no such path: ${path}`);
    const route = fitting.find((candidate) => candidate.method === method);
    if (!route) throw new HttpError(405, `${method} is not allowed on ${path}`);
    return route;
  }
}
