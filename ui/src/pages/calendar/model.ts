// The calendar's records, and how their times and colours are shown.

import { addDays, dayKey, dayName, dayStart, daysBetween, twoDigits, weekday } from "../../core/days";
import { readEventTime } from "./event-time";

export interface CalendarEvent {
  id: number;
  title: string;
  start_at: string;
  end_at: string;
  all_day: boolean;
  show_as: string;
  location: string | null;
  description: string | null;
  category_id: number | null;
  category_name: string | null;
  category_color: string | null;
  calendar_id: number;
  reminder_minutes: number | null;
  agent_task_id: number | null;
  agent_enabled: boolean;
}

export interface Named {
  id: number;
  name: string;
}

export interface Category extends Named {
  color: string;
}

export interface FreeSlots {
  slots: { start_at: string; end_at: string }[];
  caveats: string[];
}

export const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
export const SLOT_SEARCH = { duration_minutes: 60, work_start_hour: 9, work_end_hour: 17, max_results: 10 };

const PALETTE = ["#4f8cff", "#e8734a", "#3fb950", "#d29922", "#a371f7", "#db61a2"];
const NO_CATEGORY = "#5a6270";
const NEARBY_DAYS = new Map([
  [-1, "Yesterday"],
  [0, "Today"],
  [1, "Tomorrow"],
]);

/** The form in which the service takes a window's ends: the local start of the day, in UTC without a zone. */
export function windowTime(day: string): string {
  return dayStart(day).toISOString().slice(0, 19);
}

/** Six weeks of day keys, from the Sunday on or before the first of the month. */
export function gridDays(month: string): string[] {
  return Array.from({ length: 42 }, (_, index) => addDays(month, index - weekday(month)));
}

/** "December 2011", for the month of that day. */
export const monthLabel = (month: string) => dayName(month, { month: "long", year: "numeric" }, "en-US") ?? month;

/** A time without a zone is in UTC. */
export function parseTime(text: string): Date | undefined {
  return readEventTime(text) ?? readEventTime(`${text}Z`);
}

/** "9:05 AM"; a text that is no time, unchanged. */
function timeOfDay(text: string): string {
  const date = parseTime(text);
  if (!date) return text;
  return `${date.getHours() % 12 || 12}:${twoDigits(date.getMinutes())} ${date.getHours() < 12 ? "AM" : "PM"}`;
}

export function timeLine({ all_day, start_at, end_at }: CalendarEvent): string {
  if (all_day) return "All day";
  const [start, end] = [timeOfDay(start_at), timeOfDay(end_at)];
  return !end || end === start ? start : `${start} – ${end}`;
}

export function eventColor({ category_color, category_id }: CalendarEvent, categories: Category[]): string {
  const given = category_color || categories.find(({ id }) => id === category_id)?.color;
  // The colour goes into a style attribute, where anything else could add rules or fetch an address.
  if (given && /^(#?\w+|(rgb|hsl)a?\([\w\s.,%/]+\))$/.test(given)) return given;
  return category_id === null ? NO_CATEGORY : (PALETTE[Math.abs(category_id) % PALETTE.length] ?? NO_CATEGORY);
}

/** The events under the local day on which each starts, in list order. */
export function eventsByDay(events: CalendarEvent[]): Map<string, CalendarEvent[]> {
  const days = new Map<string, CalendarEvent[]>();
  for (const event of events) {
    const start = parseTime(event.start_at);
    if (start) days.set(dayKey(start), [...(days.get(dayKey(start)) ?? []), event]);
  }
  return days;
}

export function inAgendaOrder(events: CalendarEvent[]): CalendarEvent[] {
  return [...events].sort((a, b) => Number(b.all_day) - Number(a.all_day) || a.start_at.localeCompare(b.start_at));
}

export function agendaTitle(day: string): string {
  const year = day.slice(0, 4) === dayKey().slice(0, 4) ? undefined : "numeric";
  return (
    NEARBY_DAYS.get(daysBetween(dayKey(), day)) ??
    dayName(day, { weekday: "long", month: "long", day: "numeric", year }) ??
    day
  );
}

export function slotText({ start_at, end_at }: FreeSlots["slots"][number]): string {
  const date = parseTime(start_at)?.toLocaleDateString(undefined, { weekday: "short", month: "short", day: "numeric" });
  return date ? `${date} · ${timeOfDay(start_at)} – ${parseTime(end_at) ? timeOfDay(end_at) : ""}` : "—";
}
