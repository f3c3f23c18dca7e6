// The dialog that creates or changes one event.

import { html, nothing } from "lit-html";
import { button, field } from "../../components/controls";
import { type Choice, draftFields } from "../../components/draft-fields";
import { type Modal, modalHeader, openModal } from "../../components/modal";
import { addDays } from "../../core/days";
import type { Scope } from "../../core/scope";
import { onSubmit } from "../../core/view";
import { type AgentFormNames, agentForm, agentNote, agentsPageLink, agentsUnavailable } from "./agent-form";
import type { EventDraft } from "./event-draft";
import type { Named } from "./model";
import { type CalendarActions, type CalendarState, emptyAgent } from "./state";

const calField = (label: string, control: unknown, hint?: unknown) => field(label, control, hint, "tw-cal-field");

const EDITOR_FORM: AgentFormNames = {
  form: "tw-cal-agent-create",
  actions: "tw-cal-agent-actions",
  name: "tw-cal-agent-new-name",
  prompt: "tw-cal-agent-new-prompt",
  create: "tw-cal-agent-create-btn",
  createClass: "tw-cal-mini",
  agentsLink: "tw-cal-agent-open-agents",
};

const REMINDER = { type: "number", id: "tw-cal-reminder", min: 0, max: 40320, step: 5 };

/** A choice for each item, after the one that stands for none. */
export function choicesOf(none: string, items: Named[]): Choice[] {
  return [["", none], ...items.map(({ id, name }): Choice => [String(id), name || "(unnamed)"])];
}

export function openEditor(owner: Scope, draft: EventDraft, state: CalendarState, actions: CalendarActions): Modal {
  const { input, textArea, select, checkbox } = draftFields(draft, () => modal.redraw());
  const { id } = draft;
  const newAgent = emptyAgent();
  let saving = false;

  const modal = openModal(owner, {
    label: "Event details",
    className: "tw-cal-editor",
    overlayClassName: "tw-cal-editor-backdrop",
    overlayId: "tw-cal-editor-backdrop",
    closeOnBackdrop: true,
    content: ({ close }) => html`
      ${modalHeader(id === undefined ? "New event" : "Edit event", close, {
        closeId: "tw-cal-editor-close",
        className: "tw-cal-editor-head",
        titleClassName: "tw-cal-editor-title",
        closeClassName: "tw-cal-mini",
      })}
      <form id="tw-cal-form" class="tw-cal-form" @submit=${onSubmit(save)}>
        <div class="tw-cal-fields stack">
          ${eventFields()}
          <div class="tw-cal-agent-block stack">${agentBlock()}</div>
        </div>
        ${footer(close)}
      </form>
    `,
  });
  modal.element.querySelector("input")?.focus();
  return modal;

  async function save(): Promise<void> {
    saving = true;
    modal.redraw();
    await actions.save(draft);
    saving = false;
    modal.redraw();
  }

  function eventFields() {
    const time = { type: "time", disabled: draft.all_day };
    const lastDay = draft.span > 0 && draft.date && `Ends on ${addDays(draft.date, draft.span)}`;
    return html`
      ${calField("Title", input("title", { id: "tw-cal-title", required: true }))}
      <div class="tw-cal-field-row">
        ${calField("Date", input("date", { type: "date", id: "tw-cal-date", required: true }), lastDay)}
        ${calField("Start", input("start_time", { ...time, id: "tw-cal-start" }))}
        ${calField("End", input("end_time", { ...time, id: "tw-cal-end" }))}
      </div>
      ${checkbox("all_day", "All day", { id: "tw-cal-allday", className: "tw-cal-check" })}
      ${calField("Location", input("location", { id: "tw-cal-location" }))}
      <div class="tw-cal-field-row">
        ${calField("Category", select("category_id", choicesOf("None", state.categories), { id: "tw-cal-category" }))}
        ${calField("Calendar", select("calendar_id", choicesOf("Default", state.calendars), { id: "tw-cal-calendar" }))}
        ${calField("Reminder (minutes before)", input("reminder_minutes", REMINDER))}
      </div>
      ${calField("Description", textArea("description", 3, { id: "tw-cal-description" }))}
    `;
  }

  function agentBlock() {
    const { agents } = state;
    if (agents.status !== "ready") return agents.status === "failed" ? agentsUnavailable() : agentNote("Loading…");
    if (agents.value.length === 0) {
      const submit = () => actions.createAndBindAgent(newAgent, draft);
      return [
        agentNote("No agent definitions yet. Create one here and it will be bound to this event automatically."),
        agentForm(newAgent, {
          names: EDITOR_FORM,
          nameCaption: "Agent name",
          submitText: "Create agent & bind",
          submit,
        }),
      ];
    }
    return html`
      ${field("Run an agent", select("agent_task_id", choicesOf("None", agents.value), { id: "tw-cal-agent-task" }))}
      <div class="row">
        ${checkbox("agent_enabled", "Run it on this event's schedule", {
          id: "tw-cal-agent-enabled",
          className: "tw-cal-check grow",
        })}
        ${draft.agent_task_id ? agentNote(`Bound to agent #${draft.agent_task_id}.`) : nothing}
        <div class="tw-cal-agent-actions row">${agentsPageLink()}</div>
      </div>
    `;
  }

  function footer(close: () => void) {
    return html`
      <div class="tw-cal-form-footer row">
        <button class="primary-button tw-primary" ?disabled=${saving}>${id === undefined ? "Create event" : "Save changes"}</button>
        ${button("Cancel", close, { id: "tw-cal-cancel", className: "tw-cal-mini" })}
        ${
          id === undefined
            ? nothing
            : button("Delete", () => actions.remove(id), {
                kind: "danger",
                id: "tw-cal-form-delete",
                className: "tw-cal-mini tw-cal-mini-danger",
              })
        }
      </div>
    `;
  }
}
