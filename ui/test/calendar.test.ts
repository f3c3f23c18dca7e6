import assert from "node:assert/strict";
import { test } from "node:test";
import eventTimes from "../../tests/calendar/event_times.json";
import { draftOf, eventArgument, problemOf } from "../src/pages/calendar/event-draft";
import {
  agendaTitle,
  type CalendarEvent,
  eventColor,
  gridDays,
  parseTime,
  timeLine,
  windowTime,
} from "../src/pages/calendar/model";
import { inZone } from "./zones";

/** A local time in March 2026, as the service would send it. */
const march = (day: number, hour: number) => new Date(2026, 2, day, hour).toISOString();

const eventWith = (fields: Partial<CalendarEvent>) =>
  ({ id: 1, title: "t", start_at: march(10, 9), end_at: march(10, 12), category_id: null, ...fields }) as CalendarEvent;

test("a time without a zone is in UTC", () => {
  const texts = ["2026-03-10 14:30:00", "2026-03-10T16:30:00+02:00", "2026-03-10T14:30:00Z", "soon", ""];
  const half = Date.UTC(2026, 2, 10, 14, 30);
  assert.deepEqual(
    texts.map((text) => parseTime(text)?.getTime()),
    [half, half, half, undefined, undefined],
  );
  const events = [{}, { end_at: march(10, 9) }, { all_day: true }].map(eventWith);
  assert.deepEqual(events.map(timeLine), ["9:00 AM – 12:00 PM", "9:00 AM", "All day"]);
});

test("event times are read as the scheduler reads them, in any zone", () => {
  // The scheduler's test reads the same table; it refuses a time without a zone, which the page reads as UTC.
  const expected = [
    ...Object.entries({ ...eventTimes.read, ...eventTimes.without_zone }),
    ...eventTimes.refused.map((text) => [text, undefined]),
  ];
  for (const zone of ["UTC", "Pacific/Apia", "America/Sao_Paulo"]) {
    const read = inZone(zone, () => expected.map(([text = ""]) => [text, parseTime(text)?.toISOString()]));
    assert.deepEqual(read, expected, zone);
  }
});

test("the grid has six weeks from a Sunday, each day once, also where a day or a local midnight was skipped", () => {
  const grid = (zone: string, month: string) => inZone(zone, () => gridDays(month));
  const cases = [
    ["UTC", "2026-01-01", "2025-12-28", "2026-02-07"],
    // The zone moved across the date line: 29 December 2011 was followed by the 31st.
    ["Pacific/Apia", "2011-12-01", "2011-11-27", "2012-01-07"],
    ["America/Sao_Paulo", "2018-11-01", "2018-10-28", "2018-12-08"],
    ["UTC", "0099-05-01", "0099-04-26", "0099-06-06"],
  ];
  for (const [zone = "", month = "", first, last] of cases) {
    const days = grid(zone, month);
    assert.deepEqual([days[0], days.at(-1), new Set(days).size], [first, last, 42], `${zone} ${month}`);
  }
  assert.ok(grid("Pacific/Apia", "2011-12-01").includes("2011-12-30"));
});

test("a day is named for its date, and asked for from its first local moment", () => {
  const named = inZone("Pacific/Apia", () =>
    ["2011-12-30", "2011-12-31", "0099-05-01", "0001-01-01"].map((day) => agendaTitle(day).split(",")[0]),
  );
  assert.deepEqual(named, ["Friday", "Saturday", "Friday", "Monday"]);
  // Apia's 30 December 2011 had no moment at all: its window begins where the 31st does.
  assert.deepEqual(
    inZone("Pacific/Apia", () => ["2011-12-30", "2011-12-31", "2012-01-01"].map(windowTime)),
    ["2011-12-30T10:00:00", "2011-12-30T10:00:00", "2011-12-31T10:00:00"],
  );
  assert.deepEqual(
    inZone("Pacific/Auckland", () => ["2026-02-01", "2026-05-01", "0050-01-01"].map(windowTime)),
    ["2026-01-31T11:00:00", "2026-04-30T12:00:00", "0049-12-31T12:20:56"],
  );
});

test("a colour comes from the event, its category or the palette, and is never more than a colour", () => {
  const cases: [Partial<CalendarEvent>, string][] = [
    [{ category_color: "red", category_id: 1 }, "red"],
    [{ category_id: 1 }, "#123456"],
    [{ category_id: 8 }, "#3fb950"],
    [{ category_id: -1 }, "#e8734a"],
    [{ category_color: "red; position: fixed" }, "#5a6270"],
  ];
  for (const [fields, color] of cases) {
    assert.equal(eventColor(eventWith(fields), [{ id: 1, name: "", color: "#123456" }]), color);
  }
});

test("an event of several days keeps its span when it is moved", () => {
  const moved = (fields: Partial<CalendarEvent>) => {
    const draft = { ...draftOf("", eventWith(fields)), date: "2026-03-31" };
    return problemOf(draft) ?? eventArgument(draft, []).end_at;
  };
  assert.equal(moved({ end_at: march(12, 8) }), "2026-04-02T08:00:00");
  assert.equal(moved({ all_day: true, start_at: march(10, 0), end_at: march(12, 0) }), "2026-04-01T23:59:59");
  assert.equal(moved({ end_at: march(10, 9) }), "The end time must be after the start time.");
});
