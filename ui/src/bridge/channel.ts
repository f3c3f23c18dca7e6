// The DOM events between the page's script world and the relay's. Only texts cross from one world to the other.

/** Page to relay: call number, command, arguments as JSON. */
export const CALL = "tidewell:call";
/** Relay to page: call number, `RESOLVED` or `REJECTED`, the answer as JSON. */
export const REPLY = "tidewell:reply";
/** Relay to page: event name, payload as JSON. */
export const EVENT = "tidewell:event";
/** Relay to page: it has begun to listen. */
export const READY = "tidewell:ready";

export const RESOLVED = "ok";
export const REJECTED = "error";

// Taken before the page's own scripts can replace them.
const dispatch = window.dispatchEvent.bind(window);
const Message = CustomEvent;

/** Sends fields as lines; only the last one may hold a line break of its own. */
export function send(type: string, ...fields: string[]): void {
  dispatch(new Message(type, { detail: fields.join("\n") }));
}

/** Calls `handler` with the first line of each message and with the rest. */
export function receive(type: string, handler: (first: string, rest: string) => void): void {
  window.addEventListener(type, (event) => {
    const { detail } = event as CustomEvent<unknown>;
    if (typeof detail === "string") handler(...splitFirstLine(detail));
  });
}

export function splitFirstLine(text: string): [string, string] {
  const end = text.indexOf("\n");
  return end < 0 ? [text, ""] : [text.slice(0, end), text.slice(end + 1)];
}
