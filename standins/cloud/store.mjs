// What several areas keep for an account.

import { found, HttpError } from "./http.mjs";

const HOUR_MS = 3_600_000;

export const hoursFromNow = (hours) => new Date(Date.now() + hours * HOUR_MS).toISOString();

/** Numbered rows, each of which belongs to one account. */
export class Table {
  #rows = new Map();
  #lastId = 0;

  /** `noun` names a row in refusals. */
  constructor(noun) {
    this.noun = noun;
  }

  /** The account's rows, oldest first. */
  of(user) {
    return [...this.#rows].filter(([, owner]) => owner === user.id).map(([row]) => row);
  }

  find(user, id) {
    return this.of(user).find((row) => row.id === Number(id));
  }

  get(user, id) {
    return found(this.find(user, id), this.noun);
  }

  add(user, fields) {
    const row = { id: ++this.#lastId, ...fields };
    this.#rows.set(row, user.id);
    return row;
  }

  remove(user, id) {
    this.#rows.delete(this.get(user, id));
  }
}

/** The account's workspace notes: each id leads to an object of `{ value, version }` by subkey. */
export function notesOf(user) {
  user.notes ??= new Map();
  return user.notes;
}

export function writeNote(user, id, subkey, value) {
  const note = notesOf(user).get(id) ?? {};
  note[subkey] = { value, version: (note[subkey]?.version ?? 0) + 1 };
  notesOf(user).set(id, note);
  return note[subkey];
}

export function requirePaid(user) {
  if (user.tier === "free") throw new HttpError(402, "this needs a paid plan");
}
