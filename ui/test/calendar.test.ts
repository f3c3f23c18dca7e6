import assert from "node:assert/strict";
import { test } from "node:test";
import { draftOf, eventArgument, problemOf } from "../src/pages/calendar/event-draft";
import { type CalendarEvent, eventColor, gridDays, parseTime, timeLine } from "../src/pages/calendar/model";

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

test("the grid begins on a Sunday and has six weeks", () => {
  const days = gridDays(new Date(2026, 0, 1));
  assert.deepEqual([days[0], days.at(-1)], ["2025-12-28", "2026-02-07"]);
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
