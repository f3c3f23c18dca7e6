import { openHelp } from "../../components/help-overlay";
import type { Modal } from "../../components/modal";
import { toast } from "../../components/toast";
import { type AgentTask, newAgentSettings } from "../../core/agent-task";
import { addMonths, dayKey } from "../../core/days";
import { errorText, handleAuthError, isPaidTierError, logError } from "../../core/errors";
import { LOADING, type Loaded, load } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Guard, Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { openEditor } from "./editor";
import { draftOf, type EventDraft, eventArgument, problemOf } from "./event-draft";
import { AGENT_HELP, AGENT_HELP_WORDING } from "./help";
import { type CalendarEvent, type Category, type FreeSlots, type Named, SLOT_SEARCH, windowTime } from "./model";
import { type CalendarActions, type CalendarState, emptyAgent, type NewAgent } from "./state";
import { calendarView } from "./view";
import "./style.css";

export const calendarPage: Page = {
  id: "calendar",
  label: "Calendar",
  icon: "📅",
  paletteItems: [
    {
      id: "page.calendar",
      label: "Calendar",
      category: "Page",
      icon: "📅",
      keywords: ["events", "agenda", "schedule", "meeting", "free slot"],
      run: () => navigate("calendar"),
    },
  ],
  mount,
};

const complain = (text: string) => void toast(text, { kind: "error" });
const announce = (text: string) => void toast(text, { kind: "success" });

function mount(container: HTMLElement, options: PageOptions, scope: Scope): void {
  const state: CalendarState = {
    month: addMonths(dayKey(), 0),
    selectedDay: dayKey(),
    filter: "",
    events: LOADING,
    categories: [],
    calendars: [],
    agents: LOADING,
    newAgent: emptyAgent(),
  };
  const actions: CalendarActions = {
    back: options.onBackToDashboard,
    showToday: () => reloadEvents({ month: addMonths(dayKey(), 0), selectedDay: dayKey() }),
    moveMonth: (months) => reloadEvents({ month: addMonths(state.month, months) }),
    selectDay: (selectedDay) => update({ selectedDay }),
    showAgentHelp: () => openHelp(scope, AGENT_HELP, AGENT_HELP_WORDING),
    reloadEvents,
    edit,
    save,
    remove,
    findFreeSlots,
    createAgent,
    createAndBindAgent,
  };
  let editor: Modal | undefined;
  const redraw = createView(scope, container, () => calendarView(state, actions));
  const [latestEvents, latestSlots] = [scope.latest(), scope.latest()];
  // The events first: the calls are served in turn, and a stalled cloud should show after one time limit, not three.
  void reloadEvents();
  void loadReferences();

  function update(changes: Partial<CalendarState> = {}): void {
    Object.assign(state, changes);
    redraw();
    editor?.redraw();
  }

  function needsLogin(error: unknown): boolean {
    return !scope.closed && handleAuthError(error, options.onNeedsLogin);
  }

  /** The outcome of a load. A failure leads to the sign-in page, or else to `report`. */
  async function fetched<T>(guard: Guard, call: Promise<T>, report: (error: unknown) => void): Promise<Loaded<T>> {
    const outcome = await guard(load(call));
    if (outcome.status === "failed" && !needsLogin(outcome.error)) report(outcome.error);
    return outcome;
  }

  async function reloadEvents(changes: Partial<CalendarState> = {}): Promise<void> {
    update({ ...changes, events: LOADING });
    const call = invoke<CalendarEvent[]>("tw_calendar_list_events", {
      start: windowTime(addMonths(state.month, -1)),
      end: windowTime(addMonths(state.month, 2)),
      calendarId: state.filter ? Number(state.filter) : null,
    });
    update({
      events: await fetched(latestEvents, call, (error) => console.warn("[calendar] loadEvents failed:", error)),
    });
  }

  async function loadReferences(): Promise<void> {
    const lists = await fetched(
      scope.guard,
      Promise.all([invoke<Category[]>("tw_calendar_list_categories"), invoke<Named[]>("tw_calendar_list_calendars")]),
      (error) => console.warn("[calendar] reference data failed:", error),
    );
    if (lists.status === "ready") update({ categories: lists.value[0], calendars: lists.value[1] });
    if (!scope.closed) await loadAgents();
  }

  async function loadAgents(): Promise<void> {
    // The form says so in its place; a free plan has no agents at all.
    const report = (error: unknown) => isPaidTierError(error) || console.warn("[calendar] agent tasks failed:", error);
    update({ agents: await fetched(scope.guard, invoke<AgentTask[]>("tw_agent_task_list"), report) });
  }

  async function findFreeSlots(): Promise<void> {
    update({ freeSlots: LOADING });
    const month = { window_start: windowTime(state.month), window_end: windowTime(addMonths(state.month, 1)) };
    const call = invoke<FreeSlots>("tw_calendar_find_free_slot", { request: { ...month, ...SLOT_SEARCH } });
    const report = (error: unknown) => console.warn("[calendar] find_free_slot failed:", error);
    update({ freeSlots: await fetched(latestSlots, call, report) });
  }

  function edit(event?: CalendarEvent): void {
    editor = openEditor(scope, draftOf(state.selectedDay, event), state, actions);
  }

  /** Not through the scope: the outcome of a change is worth a toast also when the page has been left. */
  async function changeEvent(call: Promise<unknown>, success: string, failure: string): Promise<void> {
    const startedFrom = editor;
    try {
      await call;
      announce(success);
      startedFrom?.close();
      void reloadEvents();
    } catch (error) {
      if (!needsLogin(error)) complain(`${failure}: ${errorText(error)}`);
    }
  }

  async function save(draft: EventDraft): Promise<void> {
    const problem = problemOf(draft);
    if (problem) return complain(problem);
    const event = eventArgument(draft, state.agents.status === "ready" ? state.agents.value : undefined);
    const isNew = draft.id === undefined;
    const call = isNew
      ? invoke("tw_calendar_create_event", { event })
      : invoke("tw_calendar_update_event", { eventId: draft.id, event });
    await changeEvent(call, isNew ? "Event created." : "Event updated.", "Could not save event");
  }

  function remove(eventId: number): void {
    if (!confirm("Delete this event?")) return;
    void changeEvent(invoke("tw_calendar_delete_event", { eventId }), "Event deleted.", "Could not delete event");
  }

  /** Creates the agent that `form` describes, and empties the form. The messages call it a `noun`. */
  async function submitAgent(form: NewAgent, noun: "agent" | "task", op: string): Promise<AgentTask | undefined> {
    const [name, prompt] = [form.name.trim(), form.prompt.trim()];
    if (!name || !prompt) {
      complain(name ? `Describe what the ${noun} should do.` : `Give the ${noun} a name.`);
      return undefined;
    }
    form.creating = true;
    update();
    try {
      const args = { name, prompt, description: null, model_id: null, ...newAgentSettings() };
      const created = await scope.invoke<AgentTask>("tw_agent_task_create", { args });
      await loadAgents();
      Object.assign(form, emptyAgent());
      return created;
    } catch (error) {
      if (!needsLogin(error)) complain(`Could not create the ${noun}: ${logError(error, { page: "calendar", op })}`);
      return undefined;
    } finally {
      form.creating = false;
      update();
    }
  }

  async function createAgent(): Promise<void> {
    const created = await submitAgent(state.newAgent, "task", "createAgentTask");
    if (created) announce(`Agent task "${created.name}" created. Bind it to an event to put it on a schedule.`);
  }

  async function createAndBindAgent(form: NewAgent, draft: EventDraft): Promise<void> {
    const created = await submitAgent(form, "agent", "createAndBindAgent");
    if (!created) return;
    Object.assign(draft, { agent_task_id: String(created.id), agent_enabled: true });
    announce(`Agent "${created.name}" created and bound to this event.`);
    update();
  }
}
