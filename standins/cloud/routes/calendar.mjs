// Calendars, categories, events and the search for free time. Repeat rules are stored, but not applied.

import { checkBody, HttpError, Reply } from "../http.mjs";
import { Table } from "../store.mjs";
import { DEMO } from "../users.mjs";

const MINUTE_MS = 60_000;

const EVENT = {
  title: "string",
  start_at: "string",
  end_at: "string",
  tz_name: "string?",
  description: "string?",
  location: "string?",
  all_day: "boolean?",
  show_as: "string?",
  category_id: "number?",
  calendar_id: "number?",
  reminder_minutes: "number?",
  rrule: "string?",
  agent_task_id: "number?",
  agent_enabled: "boolean?",
  agent_params: "object?",
  clear_agent: "boolean?",
};

const SEARCH = {
  window_start: "string",
  window_end: "string",
  duration_minutes: "number?",
  work_start_hour: "number?",
  work_end_hour: "number?",
  max_results: "number?",
};

/** Milliseconds since 1970. A time that names no zone is a wall-clock time in `timeZone`. */
function instant(text = "", timeZone = "UTC") {
  const hasZone = /(Z|[+-]\d\d:?\d\d)$/i.test(text);
  const time = Date.parse(hasZone ? text : `${text}Z`);
  if (Number.isNaN(time)) throw new HttpError(422, `not a time: ${text}`);
  if (hasZone) return time;
  // Written as the parser's own form: the locale gives years below 1000 fewer digits, which it reads as others.
  const wallClock = (moment) =>
    new Date(moment)
      .toLocaleString("sv", { timeZone })
      .replace(/^(\d+)-(.*) /, (_, year, rest) => `${year.padStart(4, "0")}-${rest}T`);
  const offsetAt = (moment) => Date.parse(`${wallClock(moment)}Z`) - moment;
  return time - offsetAt(time - offsetAt(time));
}

const utcText = (time) => `${new Date(time).toISOString().slice(0, 19)}Z`;

const overlaps = (event, start, end) => instant(event.start_at) <= end && instant(event.end_at) > start;

function apply(event, { clear_agent, ...fields }) {
  const [start, end] = [fields.start_at, fields.end_at].map((text) => instant(text, fields.tz_name));
  if (end < start) throw new HttpError(422, "the event ends before it starts");
  const cleared = clear_agent && { agent_task_id: null, agent_enabled: false };
  return Object.assign(event, fields, { start_at: utcText(start), end_at: utcText(end) }, cleared);
}

function findSlots(busy, search) {
  const { duration_minutes = 60, work_start_hour = 9, work_end_hour = 17, max_results = 10 } = search;
  const length = Math.max(1, duration_minutes) * MINUTE_MS;
  const slots = [];
  for (let start = instant(search.window_start); start + length <= instant(search.window_end); start += length) {
    const hour = new Date(start).getHours();
    const isOpen = start > Date.now() && hour >= work_start_hour && hour + duration_minutes / 60 <= work_end_hour;
    if (isOpen && !busy.some((event) => overlaps(event, start, start + length - 1))) {
      slots.push({ start_at: utcText(start), end_at: utcText(start + length) });
    }
    if (slots.length >= max_results) break;
  }
  return slots;
}

/** `length` hours from `hour` o'clock, local time, `days` from today. */
function when(days, hour, length) {
  const start = new Date();
  start.setDate(start.getDate() + days);
  start.setHours(hour, 0, 0, 0);
  return {
    start_at: utcText(start),
    end_at: utcText(start.getTime() + length * 60 * MINUTE_MS - (length >= 24 ? 1000 : 0)),
  };
}

export default function calendar({ route, users }) {
  const [calendars, categories, events] = ["calendar", "category", "event"].map((noun) => new Table(noun));

  function create(user, fields) {
    const calendar_id = calendars.of(user)[0]?.id ?? 0;
    return events.add(user, apply({ status: "confirmed", show_as: "busy", calendar_id }, fields));
  }

  function withCategory(user, event) {
    const category = categories.find(user, event.category_id);
    return { ...event, category_name: category?.name, category_color: category?.color };
  }

  const between = (user, start, end) =>
    events.of(user).filter((event) => overlaps(event, instant(start), instant(end)));

  calendars.add(DEMO, { name: "Workshop", color: "#4f8cff", is_default: true });
  const home = calendars.add(DEMO, { name: "Home", color: "#3fb950" });
  const meetings = categories.add(DEMO, { name: "Meetings", color: "#4f8cff" });
  const customers = categories.add(DEMO, { name: "Customers", color: "#e8734a" });
  create(DEMO, { title: "Team check-in", ...when(0, 9, 0.5), category_id: meetings.id, location: "Front office" });
  create(DEMO, {
    title: "Handover to Ms Okafor",
    ...when(0, 15, 1),
    category_id: customers.id,
    description: "Bring both keys.",
  });
  create(DEMO, { title: "Dentist", ...when(-3, 11, 1), calendar_id: home.id });
  create(DEMO, { title: "Trade fair", ...when(3, 0, 48), all_day: true, category_id: meetings.id });

  route("GET /calendars/calendars", ({ user }) => calendars.of(user));
  route("GET /calendars/categories", ({ user }) => categories.of(user));

  route("GET /calendars/events", ({ user, query }) =>
    between(user, query.window_start, query.window_end)
      .filter((event) => !query.calendar_id || event.calendar_id === Number(query.calendar_id))
      .map((event) => withCategory(user, event)),
  );
  route(
    "POST /calendars/events",
    ({ user, body }) => new Reply(201, withCategory(user, create(user, checkBody(body, EVENT)))),
  );
  route("PATCH /calendars/events/:id", ({ user, params, body }) =>
    withCategory(user, apply(events.get(user, params.id), checkBody(body, EVENT))),
  );
  route("DELETE /calendars/events/:id", ({ user, params }) => events.remove(user, params.id));

  route("POST /calendars/find_free_slot", ({ user, body }) => {
    const { window_start, window_end } = checkBody(body, SEARCH);
    const busy = between(user, window_start, window_end).filter((event) => event.show_as === "busy");
    const slots = findSlots(busy, body);
    const caveats = ["The stand-in offers only times that lie ahead."];
    return { slots, slots_found: slots.length, busy_events_considered: busy.length, window_start, window_end, caveats };
  });

  return {
    events: (email = DEMO.email) => events.of(users.get(email)),
    addEvent: (fields, email = DEMO.email) => create(users.get(email), fields),
  };
}
