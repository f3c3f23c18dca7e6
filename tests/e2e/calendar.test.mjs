import assert from "node:assert/strict";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

async function openCalendar(app) {
  await app.open("calendar");
  await app.waitFor(".tw-cal-dot");
  await app.waitFor("#tw-cal-filter-calendar");
}

/** Waits until the editor has slid into place, so that no click misses. */
async function openEditor(app, text, within) {
  await app.clickText(text, within);
  await app.waitUntil(() => document.querySelector(".tw-cal-editor")?.getAnimations().length === 0);
}

async function save(app) {
  await app.click("#tw-cal-form .primary-button");
  await app.waitGone("#tw-cal-form");
}

/** Shows the tenth of next month, on which the demo account has nothing. */
async function showEmptyDay(app) {
  await app.clickText("Next month");
  await app.click('.tw-cal-cell[data-day$="-10"]:not(.is-outside)');
}

/** Stops the page's clock at `time`, so that the calendar opens on that month. */
async function stopPageClock(app, time) {
  await app.evaluate((now) => {
    const RealDate = Date;
    window.Date = class extends RealDate {
      constructor(...given) {
        super(...(given.length > 0 ? given : [now]));
      }
      static now() {
        return now;
      }
    };
  }, Date.parse(time));
}

/** The day key of every cell, and the days that hold a dot. */
function gridDays() {
  const cells = [...document.querySelectorAll(".tw-cal-cell")];
  return {
    days: cells.map((cell) => `${cell.dataset.day} ${cell.querySelector(".tw-cal-cell-num").textContent}`),
    dotted: cells.filter((cell) => cell.querySelector(".tw-cal-dot")).map((cell) => cell.dataset.day),
  };
}

test("where a whole day was skipped, the grid still shows each date once", async (t) => {
  // Apia moved across the date line after 29 December 2011, which had no local midnight of the 30th.
  const app = await launch(t, { signedIn: true, env: { TZ: "Pacific/Apia" } });
  app.cloud.addEvent({
    title: "New Year's Eve",
    start_at: "2011-12-31T09:00:00+14:00",
    end_at: "2011-12-31T23:00:00Z",
  });
  await stopPageClock(app, "2011-12-29T12:00:00-10:00");
  await app.open("calendar");
  await app.waitForText("December 2011", ".tw-cal-month-label");
  await app.waitFor(".tw-cal-dot");
  const { days, dotted } = await app.evaluate(gridDays);
  assert.deepEqual(days.slice(32, 36), ["2011-12-29 29", "2011-12-30 30", "2011-12-31 31", "2012-01-01 1"]);
  assert.equal(new Set(days).size, 42);
  // 09:00 on the 31st there is 19:00 UTC on the 30th.
  assert.deepEqual(dotted, ["2011-12-31"]);
  await app.click('.tw-cal-cell[data-day="2011-12-31"]');
  await app.waitForText("Saturday, December 31", ".tw-cal-agenda-title");
  await app.waitForText("9:00 AM", ".tw-cal-event-time");
  await app.screenshots("calendar-apia-2011");
  assert.deepEqual(app.consoleErrors(), []);
});

test("an event's start is read as the agent scheduler reads it, whatever the engine", async (t) => {
  const app = await launch(t, { signedIn: true, env: { TZ: "America/New_York" } });
  const starts = {
    // The page reads these as the scheduler does, and shows the events on their days.
    "2026-02-10t15:00:00z": "2026-02-10",
    "2026-02-11T17:00:00+0200": "2026-02-11",
    "2026-02-12 15:00:00.5Z": "2026-02-12",
    // The scheduler refuses these, and so the page shows them nowhere, not on 1 or 2 March.
    "2026-02-29T15:00:00Z": null,
    "2026-02-30T15:00:00Z": null,
  };
  for (const start_at of Object.keys(starts)) {
    // As the service gives them back: the stand-in would write its own form.
    Object.assign(
      app.cloud.addEvent({ title: start_at, start_at: "2026-02-20T00:00:00Z", end_at: "2026-03-05T00:00:00Z" }),
      {
        start_at,
      },
    );
  }
  await stopPageClock(app, "2026-02-20T12:00:00Z");
  await app.open("calendar");
  await app.waitForText("February 2026", ".tw-cal-month-label");
  await app.waitFor(".tw-cal-dot");
  const shown = Object.values(starts).filter(Boolean);
  assert.deepEqual((await app.evaluate(gridDays)).dotted, shown);
  await app.click('.tw-cal-cell[data-day="2026-02-10"]');
  await app.waitForText("10:00 AM", ".tw-cal-event-time");
  assert.deepEqual(app.consoleErrors(), []);
});

test("an event is created, edited and deleted, in a zone far from UTC", async (t) => {
  const app = await launch(t, { signedIn: true, env: { TZ: "Pacific/Auckland" } });
  await openCalendar(app);
  await showEmptyDay(app);
  await openEditor(app, "+ New event");
  await app.keys("<b>Review</b>");
  await app.type("#tw-cal-location", "Room 2");
  await app.type("#tw-cal-description", "Notes");
  await app.choose("#tw-cal-agent-task", "1");
  await app.click("#tw-cal-agent-enabled");
  await app.choose("#tw-cal-end", "09:00");
  await app.clickText("Create event");
  await app.waitForText("The end time must be after the start time.");
  await app.choose("#tw-cal-end", "13:30");
  await save(app);
  await app.waitForText("9:00 AM – 1:30 PM", ".tw-cal-event-time");
  assert.equal(await app.text(".tw-cal-event-title"), "<b>Review</b>");
  const event = app.cloud.events().at(-1);
  assert.deepEqual([event.location, event.agent_task_id, event.agent_enabled], ["Room 2", 1, true]);

  await openEditor(app, "Edit", ".tw-cal-event");
  await app.type("#tw-cal-location", "");
  await app.type("#tw-cal-description", "");
  await app.choose("#tw-cal-agent-task", "");
  app.cloud.fail("PATCH /calendars/events/:id", 500, { times: 1 });
  await app.clickText("Save changes");
  await app.waitForText("Could not save event:");
  await save(app);
  assert.deepEqual([event.location, event.description, event.agent_task_id], ["", "", null]);

  await app.clickText("Delete", ".tw-cal-event");
  await app.acceptDialog();
  await app.waitForText("No events on this day.");

  assert.doesNotMatch(await app.text(".tw-cal-slots"), /No open/);
  await app.click("#tw-cal-find-slots");
  assert.equal((await app.waitFor(".tw-cal-slot")).length, 10);
  app.cloud.answer("POST /calendars/find_free_slot", 200, {});
  await app.click("#tw-cal-find-slots");
  await app.waitForText("No open 60-minute slots");
  assert.deepEqual(app.consoleErrors(), []);
});

test("without the list of agents a save keeps the schedule, and an expired sign-in leads to the form", async (t) => {
  const app = await launch(t, { signedIn: true });
  const event = Object.assign(app.cloud.events()[0], { agent_task_id: 1, agent_enabled: true });
  app.cloud.fail("GET /v1/agent-tasks");
  await openCalendar(app);
  await openEditor(app, "Edit", `[data-event-id="${event.id}"]`);
  await app.waitForText("unavailable right now", ".tw-cal-agent-block");
  await app.type("#tw-cal-title", "Renamed");
  await save(app);
  assert.deepEqual([event.title, event.agent_task_id, event.agent_enabled], ["Renamed", 1, true]);

  await app.choose("#tw-cal-filter-calendar", "2");
  await app.waitForText("No events on this day.");
  app.cloud.rubbish("GET /calendars/events", { times: 1 });
  await app.click("#tw-cal-today");
  await app.waitForText("Could not load the calendar: parse ");
  app.cloud.expireTokens();
  await app.click("#tw-cal-today");
  await app.waitFor("input[type=password]");
});

test("agents are created from the editor and from the page", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.invoke("tw_agent_task_delete", { taskId: 1 });
  await openCalendar(app);
  await openEditor(app, "+ New event");
  await app.keys("Kept");
  await app.type("#tw-cal-agent-new-name", "Prep");
  await app.press("Tab");
  await app.keys("Prepare");
  await app.press("Tab", "Enter");
  await app.waitForText("Bound to agent #2.");
  await save(app);
  const { title, agent_task_id, agent_enabled } = app.cloud.events().at(-1);
  assert.deepEqual([title, agent_task_id, agent_enabled], ["Kept", 2, true]);

  await app.type("#tw-cal-agenttask-name", "Second");
  await app.click("#tw-cal-agenttask-create");
  await app.waitForText("Describe what the task should do.");
  await app.type("#tw-cal-agenttask-prompt", "More");
  await app.click("#tw-cal-agenttask-create");
  await app.waitForText('Agent task "Second" created.');
  assert.equal(await app.text("#tw-cal-agenttask-name"), "");
});

test("the agenda goes under the month on a narrow window", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openCalendar(app);
  const columns = () => getComputedStyle(document.querySelector(".tw-cal-body")).gridTemplateColumns.split(" ").length;
  for (const [width, expected] of [
    [880, 1],
    [1200, 2],
  ]) {
    await app.resize(width, 820);
    assert.equal(await app.evaluate(columns), expected, `at ${width}px`);
  }
});

test("each weekday stands over its column of days", async (t) => {
  const app = await launch(t, { signedIn: true });
  await openCalendar(app);
  const offsets = () => {
    const days = [...document.querySelectorAll(".tw-cal-grid > .tw-cal-cell")].slice(0, 7);
    return [...document.querySelectorAll(".tw-cal-weekdays > .tw-cal-weekday")].map((weekday, column) => {
      const [above, below] = [weekday, days[column]].map((element) => element.getBoundingClientRect());
      return [Math.round(above.left - below.left), Math.round(above.width - below.width), above.bottom <= below.top];
    });
  };
  for (const [width, height] of [
    [1200, 820],
    [800, 560],
  ]) {
    await app.resize(width, height);
    assert.deepEqual(await app.evaluate(offsets), Array(7).fill([0, 0, true]), `at ${width}px`);
  }
});
