// Misbehaviour on request, for seeing how a client copes.

import { Reply } from "./http.mjs";
import { matchPath } from "./router.mjs";

/** Stands for "close the connection without an answer". */
export const DROP = Symbol("drop");

/** Whether a request is meant by `target`: '*', a path pattern, or a method and a path pattern. */
export function targets(target, { method, path }) {
  if (target === "*") return true;
  const [pattern, wantedMethod = method] = target.split(" ").reverse();
  return wantedMethod === method && matchPath(pattern, path) !== null;
}

/**
 * `intercept(request)` gives what to send in place of the route's answer, or undefined to let the route answer.
 * Each control takes a target and `{ times }` (default: until lifted) and returns a function that lifts the fault.
 */
export function createFaults() {
  const active = new Set();

  function add(target, act, { times = Number.POSITIVE_INFINITY } = {}) {
    const fault = { target, act, times };
    const lifted = new Promise((resolve) => {
      fault.lift = () => {
        active.delete(fault);
        resolve();
      };
    });
    fault.lifted = lifted;
    active.add(fault);
    return fault.lift;
  }

  function intercept(request) {
    const fault = [...active].findLast((candidate) => candidate.times > 0 && targets(candidate.target, request));
    if (!fault) return undefined;
    fault.times -= 1;
    return fault.act(fault.lifted);
  }

  const answer = (target, status, body, options) => add(target, () => new Reply(status, body), options);

  const controls = {
    answer,
    fail: (target, status = 500, options = {}) => answer(target, status, { error: "the service failed" }, options),
    rubbish: (target, options) => answer(target, 200, "<html>not what you asked for", options),
    drop: (target, options) => add(target, () => DROP, options),
    /** Holds requests back; they are answered as usual once the fault is lifted. */
    stall: (target, options) => add(target, (lifted) => lifted, options),
    /** Lifts every fault. */
    recover: () => {
      for (const fault of active) fault.lift();
    },
  };
  return { intercept, controls };
}
