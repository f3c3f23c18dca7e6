// What route files need to refuse a request or to answer with something other than "200, JSON".

/** An answer with its own status. Text and buffers are sent as they are, anything else as JSON. */
export class Reply {
  constructor(status, body, headers = {}) {
    this.status = status;
    this.body = body;
    this.headers = headers;
  }
}

/** Thrown by a route to refuse the request; the client reads `{"error": message}`. */
export class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function kindOf(value) {
  if (value === null || value === undefined) return "nothing";
  return Array.isArray(value) ? "array" : typeof value;
}

/**
 * Returns `body` when it is a JSON object of the given shape, and refuses the request with 422 otherwise.
 * A shape maps keys to 'string', 'number', 'boolean', 'array' or 'object'; a trailing '?' allows null or absence.
 * Keys outside the shape are refused too, so that a misspelt or leaked field shows up.
 */
export function checkBody(body, shape) {
  if (kindOf(body) !== "object") throw new HttpError(422, "the body must be a JSON object");
  for (const [key, rule] of Object.entries(shape)) {
    const actual = kindOf(body[key]);
    if (actual === "nothing" && rule.endsWith("?")) continue;
    const expected = rule.replace("?", "");
    if (actual !== expected) throw new HttpError(422, `${key}: expected ${expected}, got ${actual}`);
  }
  const unknown = Object.keys(body).find((key) => !Object.hasOwn(shape, key));
  if (unknown !== undefined) throw new HttpError(422, `${unknown}: unknown field`);
  return body;
}

/** Returns `value`, or refuses the request with 404 when there is none. */
export function found(value, what) {
  if (value === undefined || value === null) throw new HttpError(404, `${what} not found`);
  return value;
}
