// The page-side API. It runs in the page's own script world and holds no rights: those are decided for each call.

import { CALL, EVENT, READY, REPLY, RESOLVED, receive, send, splitFirstLine } from "./channel";
import type { ShellEvent } from "./types";
import { updaterApi } from "./updater";

interface PendingCall {
  command: string;
  payload: string;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

interface Subscription {
  event: string;
  handler(event: ShellEvent): void;
}

const pending = new Map<string, PendingCall>();
const subscriptions = new Set<Subscription>();
let calls = 0;

function invoke<T>(command: string, args?: object): Promise<T> {
  return new Promise((resolve, reject) => {
    const payload = JSON.stringify(args ?? {});
    const number = String(++calls);
    pending.set(number, { command, payload, resolve, reject });
    send(CALL, number, command, payload);
  });
}

/** The handler hears every event that arrives from the moment of the call, so nothing falls between it and a call
 * made next. */
async function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<() => void> {
  const subscription: Subscription = { event, handler };
  subscriptions.add(subscription);
  try {
    await invoke("event.listen", { event });
  } catch (error) {
    subscriptions.delete(subscription);
    throw error;
  }
  return () => {
    if (subscriptions.delete(subscription)) invoke("event.unlisten", { event }).catch(reportError);
  };
}

async function once<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<() => void> {
  // The event may come before the subscription has been confirmed, and so before `listen` has given its answer.
  let heard = false;
  let stop: (() => void) | undefined;
  stop = await listen<T>(event, (received) => {
    if (heard) return;
    heard = true;
    stop?.();
    handler(received);
  });
  if (heard) stop();
  return stop;
}

// WebKit starts the script worlds in no fixed order. When the relay's comes second, nobody heard the calls so far.
receive(READY, () => {
  for (const [number, { command, payload }] of pending) send(CALL, number, command, payload);
});

receive(REPLY, (number, reply) => {
  const call = pending.get(number);
  if (!call) return;
  pending.delete(number);
  const [outcome, json] = splitFirstLine(reply);
  try {
    (outcome === RESOLVED ? call.resolve : call.reject)(JSON.parse(json));
  } catch (error) {
    call.reject(error);
  }
});

receive(EVENT, (event, json) => {
  for (const subscription of [...subscriptions].filter((candidate) => candidate.event === event)) {
    try {
      subscription.handler({ event, payload: JSON.parse(json) });
    } catch (error) {
      reportError(error); // One failing handler does not keep the event from the others.
    }
  }
});

window.__TIDEWELL_INTERNALS__ = { invoke };
window.__TIDEWELL__ = {
  core: { invoke },
  event: {
    listen,
    once,
    emit: (event, payload = null) => invoke("event.emit", { event, payload }),
    emitTo: (target, event, payload = null) => invoke("event.emit_to", { target, event, payload }),
  },
  app: {
    getVersion: () => invoke("app.version"),
    getName: () => invoke("app.name"),
    getIdentifier: () => invoke("app.identifier"),
  },
  clipboard: { writeText: (text) => invoke("clipboard.write_text", { text }) },
  process: {
    exit: (code = 0) => invoke("process.exit", { code }),
    relaunch: () => invoke("process.restart"),
  },
  shell: { execute: (program, args) => invoke("shell.execute", { program, args }) },
  updater: updaterApi(invoke, listen),
};
