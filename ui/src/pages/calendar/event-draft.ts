// From an event to the editor's values, and from those to what the service is sent.

import { addDays, clockTime, dayKey, daysBetween } from "../../core/days";
import { type CalendarEvent, type Named, parseTime } from "./model";

export type EventDraft = ReturnType<typeof draftOf>;

const USUAL_START = "09:00";
const USUAL_END = "10:00";

const idText = (id?: number | null) => String(id ?? "");
const idOrNull = (text: string) => (text === "" ? null : Number(text));

function currentTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    console.warn("[calendar] timezone unavailable, falling back to UTC");
    return "UTC";
  }
}

/** The editor's values for `event`, or for a new event on `day`. */
export function draftOf(day: string, event?: CalendarEvent) {
  const start = parseTime(event?.start_at ?? "");
  const end = parseTime(event?.end_at ?? "");
  // An all-day event that ends at midnight does not take in the day that begins then.
  const lastMoment = end && new Date(end.getTime() - (event?.all_day ? 1 : 0));
  return {
    id: event?.id,
    title: event?.title ?? "",
    date: start ? dayKey(start) : day,
    start_time: start ? clockTime(start) : USUAL_START,
    end_time: end ? clockTime(end) : USUAL_END,
    /** How many days after its start the event ends. The editor has one date, and keeps this span. */
    span: start && lastMoment ? Math.max(0, daysBetween(dayKey(start), dayKey(lastMoment))) : 0,
    all_day: event?.all_day ?? false,
    show_as: event?.show_as || "busy",
    location: event?.location ?? "",
    description: event?.description ?? "",
    category_id: idText(event?.category_id),
    calendar_id: idText(event?.calendar_id || undefined),
    reminder_minutes: String(event?.reminder_minutes ?? 0),
    agent_task_id: idText(event?.agent_task_id),
    agent_enabled: event?.agent_enabled ?? false,
  };
}

/** Wall-clock times; the zone travels beside them. */
function timesOf({ date, span, all_day, start_time, end_time }: EventDraft) {
  const lastDay = addDays(date, span);
  if (all_day) return { start_at: `${date}T00:00:00`, end_at: `${lastDay}T23:59:59` };
  return { start_at: `${date}T${start_time || USUAL_START}:00`, end_at: `${lastDay}T${end_time || USUAL_END}:00` };
}

/** What keeps the draft from being saved, if anything. */
export function problemOf(draft: EventDraft): string | undefined {
  if (!draft.title.trim()) return "Give the event a title.";
  if (!draft.date) return "Pick a date.";
  const { start_at, end_at } = timesOf(draft);
  return end_at > start_at ? undefined : "The end time must be after the start time.";
}

/** Without the list of agents the user could not choose one, so the event's binding is left as it is. */
function agentFields(draft: EventDraft, agents: Named[] | undefined) {
  if (!agents) return {};
  const chosen = agents.find(({ id }) => idText(id) === draft.agent_task_id);
  if (chosen) return { agent_task_id: chosen.id, agent_enabled: draft.agent_enabled };
  return { agent_task_id: null, agent_enabled: false, clear_agent: draft.id === undefined ? null : true };
}

export function eventArgument(draft: EventDraft, agents: Named[] | undefined) {
  // In an update null means "unchanged", so an emptied field has to travel as an empty text.
  const empty = draft.id === undefined ? null : "";
  return {
    title: draft.title.trim(),
    ...timesOf(draft),
    tz_name: currentTimeZone(),
    description: draft.description || empty,
    location: draft.location.trim() || empty,
    all_day: draft.all_day,
    show_as: draft.show_as,
    category_id: idOrNull(draft.category_id),
    calendar_id: idOrNull(draft.calendar_id),
    reminder_minutes: Math.trunc(Number(draft.reminder_minutes)) || 0,
    ...agentFields(draft, agents),
  };
}
