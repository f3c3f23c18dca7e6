// The notes that a phone and a desktop write to each other, and the long poll that reports their changes.

import { setTimeout as sleep } from "node:timers/promises";
import { found, HttpError } from "../http.mjs";
import { notesOf, writeNote } from "../store.mjs";
import { DEMO } from "../users.mjs";

const WORKSPACE = "/v1/users/me/workspace";
const PAGE_SIZE = 50;

export default function workspace({ route, users }) {
  const events = [];
  /** One AbortController for each poll that is being held. */
  const held = new Set();

  function write(user, id, subkey, value) {
    const event = { event_id: events.length + 1, note_id: id, subkey, event_kind: "subkey_written" };
    events.push({ owner: user.id, event });
    const entry = writeNote(user, id, subkey, value);
    for (const poll of held) poll.abort();
    return entry;
  }

  /** Resolves at the next write by anyone, after `milliseconds`, or when the client has left. */
  async function nextWrite(milliseconds, gone) {
    const poll = new AbortController();
    held.add(poll);
    gone.addEventListener("abort", () => poll.abort(), { signal: poll.signal });
    await sleep(milliseconds, undefined, { signal: poll.signal }).catch(() => {});
    held.delete(poll);
  }

  route(`GET ${WORKSPACE}/poll`, async ({ user, query, signal }) => {
    const since = Number(query.since_event_id);
    const deadline = Date.now() + Number(query.timeout_seconds) * 1000;
    if (Number.isNaN(since + deadline)) throw new HttpError(422, "since_event_id and timeout_seconds are required");
    for (;;) {
      const news = events.slice(Math.max(since, 0)).filter(({ owner }) => owner === user.id);
      if (news.length > 0) return news.slice(0, PAGE_SIZE).map(({ event }) => event);
      if (signal.aborted || Date.now() >= deadline) return undefined;
      await nextWrite(deadline - Date.now(), signal);
    }
  });

  route(`GET ${WORKSPACE}/notes/:id`, ({ user, params }) => ({
    note_id: params.id,
    subkeys: found(notesOf(user).get(params.id), "note"),
  }));

  route(`POST ${WORKSPACE}/notes/:id/:subkey`, ({ user, params, headers, body }) => {
    if (!headers["x-tidewell-device-id"]) throw new HttpError(422, "X-Tidewell-Device-Id is required");
    if (body === undefined) throw new HttpError(422, "the body must be JSON");
    return write(user, params.id, params.subkey, body);
  });

  return {
    /** Writes one subkey of a note, as the account's phone would. */
    writeNote: (id, subkey, value, email = DEMO.email) => write(users.get(email), id, subkey, value),
    /** A note's `{ value, version }` by subkey. */
    note: (id, email = DEMO.email) => notesOf(users.get(email)).get(id),
  };
}
