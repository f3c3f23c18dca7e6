import { clockTime, dayKey } from "../../core/days";

export interface Note {
  id: string;
  title: string;
  body: string;
  createdAt: number;
  updatedAt: number;
}

export const NOTE_LIMIT = 200;

const PREVIEW_CHARACTERS = 80;

export function newNote(): Note {
  const now = Date.now();
  const random = Math.random().toString(36).slice(2, 8).padEnd(6, "0");
  return { id: `n_${now.toString(36)}_${random}`, title: "", body: "", createdAt: now, updatedAt: now };
}

/** Anything but a list is an empty notebook; a damaged entry keeps what can be read of it. */
export function notesOf(stored: unknown): Note[] {
  if (!Array.isArray(stored)) return [];
  return stored
    .filter((entry) => typeof entry === "object" && entry !== null)
    .map((entry) => ({ ...entry, title: String(entry.title ?? ""), body: String(entry.body ?? "") }));
}

export function lastUpdatedFirst(notes: Note[]): Note[] {
  return [...notes].sort((a, b) => (b.updatedAt || 0) - (a.updatedAt || 0));
}

export function previewOf({ body }: Note): string {
  return body.slice(0, PREVIEW_CHARACTERS).replaceAll("\n", " ");
}

/** "2026-01-31 09:30" in local time; empty for a time that is missing or invalid. */
export function timeText(milliseconds: number | undefined): string {
  const time = new Date(milliseconds ?? Number.NaN);
  if (Number.isNaN(time.getTime())) return "";
  return `${dayKey(time)} ${clockTime(time)}`;
}
