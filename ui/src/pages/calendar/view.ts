import { html, nothing } from "lit-html";
import { classMap } from "lit-html/directives/class-map.js";
import { button, iconButton } from "../../components/controls";
import { draftFields } from "../../components/draft-fields";
import { backButton } from "../../components/page-frame";
import { emptyState, whenLoaded } from "../../components/states";
import { virtualList } from "../../components/virtual-list";
import { dayKey } from "../../core/days";
import { type AgentFormNames, agentForm, agentNote, agentsUnavailable } from "./agent-form";
import { choicesOf } from "./editor";
import {
  agendaTitle,
  type CalendarEvent,
  eventColor,
  eventsByDay,
  type FreeSlots,
  gridDays,
  inAgendaOrder,
  monthLabel,
  SLOT_SEARCH,
  slotText,
  timeLine,
  WEEKDAYS,
} from "./model";
import type { CalendarActions, CalendarState } from "./state";

const MOST_DOTS = 3;
// What stands in the place of the agenda's entries and of the free slots while there are none to show.
const EMPTY = { className: "tw-cal-empty", failedClassName: "tw-cal-empty tw-cal-error" };

const BOX_FORM: AgentFormNames = {
  form: "tw-cal-agenttask-form",
  actions: "tw-cal-agenttask-actions",
  name: "tw-cal-agenttask-name",
  prompt: "tw-cal-agenttask-prompt",
  create: "tw-cal-agenttask-create",
  createClass: "tw-primary",
  agentsLink: "tw-cal-agenttask-open-agents",
};

export function calendarView(state: CalendarState, actions: CalendarActions) {
  const days = eventsByDay(state.events.status === "ready" ? state.events.value : []);
  const filter = draftFields(state, actions.reloadEvents).select(
    "filter",
    choicesOf("All calendars", state.calendars),
    {
      id: "tw-cal-filter-calendar",
      className: "tw-cal-filter-select",
      label: "Calendar to show",
    },
  );
  const back = { onClick: actions.back, text: "← Dashboard", id: "tw-cal-back", className: "link-button" };
  return html`
    <div class="page page-wide tw-cal-page">
      <div class="tw-cal-toolbar page-header">
        ${backButton(back)}
        <div class="tw-cal-toolbar-title" role="heading" aria-level="1">📅 Calendar</div>
        <div class="tw-cal-toolbar-right">
          ${state.calendars.length > 0 ? filter : nothing}
          ${button("Today", actions.showToday, { id: "tw-cal-today", className: "tw-cal-mini" })}
        </div>
      </div>
      <div class="tw-cal-body">
        ${monthGrid(state, days, actions)} ${agenda(state, days.get(state.selectedDay) ?? [], actions)}
      </div>
      ${agentBox(state, actions)} ${freeTime(state, actions)}
    </div>
  `;
}

function monthGrid(state: CalendarState, days: Map<string, CalendarEvent[]>, actions: CalendarActions) {
  const label = monthLabel(state.month);
  return html`
    <section class="tw-cal-grid-wrap card stack">
      <div class="tw-cal-grid-head row">
        ${iconButton("‹", "Previous month", () => actions.moveMonth(-1), { className: "tw-cal-nav", data: { "cal-nav": "prev" } })}
        <h2 class="tw-cal-month-label grow" aria-live="polite">${label}</h2>
        ${iconButton("›", "Next month", () => actions.moveMonth(1), { className: "tw-cal-nav", data: { "cal-nav": "next" } })}
      </div>
      <div class="tw-cal-weekdays">
        ${WEEKDAYS.map((name) => html`<div class="tw-cal-weekday muted small">${name}</div>`)}
      </div>
      <div class="tw-cal-grid">
        ${gridDays(state.month).map((day) => dayCell(day, days.get(day) ?? [], state, actions))}
      </div>
    </section>
  `;
}

function dayCell(day: string, events: CalendarEvent[], state: CalendarState, { selectDay }: CalendarActions) {
  const classes = classMap({
    "is-outside": day.slice(0, 7) !== state.month.slice(0, 7),
    "is-selected": day === state.selectedDay,
    "is-today": day === dayKey(),
  });
  const dot = (event: CalendarEvent) =>
    html`<span class="tw-cal-dot" style="background: ${eventColor(event, state.categories)}"></span>`;
  return html`
    <button type="button" class="tw-cal-cell ${classes}" data-day=${day} aria-label=${day} @click=${() => selectDay(day)}>
      <span class="tw-cal-cell-num">${Number(day.slice(8))}</span>
      <span class="tw-cal-cell-dots">
        ${events.slice(0, MOST_DOTS).map(dot)}
        ${events.length > MOST_DOTS ? html`<span class="tw-cal-dot-more">+${events.length - MOST_DOTS}</span>` : nothing}
      </span>
    </button>
  `;
}

/** What an event with a time only takes, until it is measured. */
const EVENT_HEIGHT = 58;

function agenda(state: CalendarState, events: CalendarEvent[], actions: CalendarActions) {
  const none = html`No events on this day. Use <strong>+ New event</strong> to add one.`;
  const entries = () =>
    events.length === 0
      ? emptyState({ title: none, className: "tw-cal-empty" })
      : virtualList<CalendarEvent>({
          items: inAgendaOrder(events),
          key: (event) => event.id,
          estimate: () => EVENT_HEIGHT,
          className: "stack",
          label: "Events",
          row: (event) => eventEntry(event, eventColor(event, state.categories), actions),
        });
  return html`
    <section class="tw-cal-agenda card stack">
      <div class="tw-cal-agenda-head row">
        <div class="grow">
          <h2 class="tw-cal-agenda-title">${agendaTitle(state.selectedDay)}</h2>
          <div class="tw-cal-agenda-sub muted small">${state.selectedDay}</div>
        </div>
        ${button("+ New event", actions.edit, { kind: "primary", id: "tw-cal-new", className: "tw-primary" })}
      </div>
      <div class="tw-cal-events stack">
        ${whenLoaded(state.events, { loading: "Loading…", failed: "Could not load the calendar", ...EMPTY }, entries)}
      </div>
    </section>
  `;
}

function eventEntry(event: CalendarEvent, color: string, { edit, remove }: CalendarActions) {
  return html`
    <div class="tw-cal-event" data-event-id=${event.id} style="--cal-color: ${color}">
      <div class="tw-cal-event-bar"></div>
      <div class="tw-cal-event-main grow">
        <strong class="tw-cal-event-title">${event.title || "(untitled)"}</strong>
        <div class="tw-cal-event-time muted small">${timeLine(event)}</div>
        ${event.location && html`<div class="tw-cal-event-loc muted small">📍 ${event.location}</div>`}
        ${event.category_name && html`<div class="tw-cal-event-cat small">${event.category_name}</div>`}
        ${event.description && html`<div class="tw-cal-event-desc small">${event.description}</div>`}
      </div>
      <div class="tw-cal-event-actions row">
        ${button("Edit", () => edit(event), { kind: "link", className: "tw-cal-mini", data: { "cal-edit": String(event.id) } })}
        ${button("Delete", () => remove(event.id), {
          kind: "link",
          className: "tw-cal-mini tw-cal-mini-danger danger",
          data: { "cal-delete": String(event.id) },
        })}
      </div>
    </div>
  `;
}

function agentBox({ agents, newAgent }: CalendarState, { showAgentHelp, createAgent }: CalendarActions) {
  const form = [
    agentNote(
      "An automated agent task runs on a schedule you set on a Calendar event. Create it here, then bind it to an event.",
      "tw-cal-agenttask-note",
    ),
    agentForm(newAgent, {
      names: BOX_FORM,
      nameCaption: "Task name",
      submitText: "Create task",
      submit: createAgent,
    }),
  ];
  return html`
    <section class="tw-cal-agenttask-box card stack">
      <div class="tw-cal-agenttask-head row">
        <h2 class="tw-cal-agenttask-title grow">🤖 Create an Automated Agent Task</h2>
        ${iconButton("❔", "Help: how to use automated agent tasks", showAgentHelp, {
          id: "tw-cal-agent-help",
          className: "tw-cal-help-btn",
        })}
      </div>
      ${agents.status === "failed" ? agentsUnavailable("tw-cal-agenttask-note") : form}
    </section>
  `;
}

function freeTime({ freeSlots }: CalendarState, { findFreeSlots }: CalendarActions) {
  const texts = { loading: "Looking for open time…", failed: "Free-slot search failed", ...EMPTY };
  const hint = `Looks for open ${SLOT_SEARCH.duration_minutes}-minute slots in the working hours of the month shown.`;
  return html`
    <section class="tw-cal-slots card stack">
      <div class="tw-cal-slots-head row">
        <h2 class="tw-cal-agenda-title grow">Free time</h2>
        ${button("Find free slots", findFreeSlots, { id: "tw-cal-find-slots", className: "tw-cal-mini" })}
      </div>
      <div class="tw-cal-events stack">
        ${freeSlots ? whenLoaded(freeSlots, texts, slotList) : html`<p class="muted small">${hint}</p>`}
      </div>
    </section>
  `;
}

function slotList({ slots, caveats }: FreeSlots) {
  const none = `No open ${SLOT_SEARCH.duration_minutes}-minute slots in working hours this month.`;
  const caveatList = html`<ul class="tw-cal-caveats muted small">${caveats.map((text) => html`<li>${text}</li>`)}</ul>`;
  return html`
    <div>
      ${slots.length === 0 ? emptyState({ title: none, className: "tw-cal-empty" }) : nothing}
      ${slots.map((slot) => html`<div class="tw-cal-slot">🕓 ${slotText(slot)}</div>`)}
    </div>
    ${caveats.length > 0 ? caveatList : nothing}
  `;
}
