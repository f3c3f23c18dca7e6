import { html, nothing } from "lit-html";
import { guard } from "lit-html/directives/guard.js";
import { live } from "lit-html/directives/live.js";
import { button, iconButton } from "../../components/controls";
import { type Choice, draftFields } from "../../components/draft-fields";
import { backButton } from "../../components/page-frame";
import { emptyState, loadingState } from "../../components/states";
import { upgradePanel } from "../../components/upgrade-panel";
import { virtualList } from "../../components/virtual-list";
import { formatDateTime } from "../../core/format";
import { onSubmit } from "../../core/view";
import {
  dateHeading,
  NO_TASKS,
  PRIORITIES,
  positionNear,
  type Task,
  type TaskDraft,
  type TaskLine,
  type TasksModel,
  taskLines,
} from "./model";

export interface TasksState {
  /** The first part of the list, with what the page shows besides the tasks. */
  model: TasksModel;
  /** Every task in the order of their days, absent until its part has arrived. */
  tasks: (Task | undefined)[];
  days: Record<string, number>;
  /** Parts placed in `tasks` so far, which is changed in place. */
  parts: number;
  busy: boolean;
  autoSyncing: boolean;
  autoSyncError?: string;
  /** A copy of the task in edit mode, which its form changes. */
  editing?: Task;
  draft: TaskDraft;
  error?: string;
}

export interface TasksActions {
  back(): void;
  help(): void;
  redraw(): void;
  reload(): void;
  add(): void;
  toggle(task: Task): void;
  edit(task?: Task): void;
  saveEdit(task: Task): void;
  remove(task: Task): void;
  /** Asks for the tasks at these places among all, when they have not come yet. */
  showTasks(first: number, last: number): void;
  sync(): void;
  setToken(): void;
}

const UPGRADE_TEXT =
  "Persistent tasks let you (and your Nimbra agent) keep track of recurring work, follow-ups, and ideas across sessions. Free users can read this page but not save or sync tasks.";
const EMPTY_TEXT = "No tasks yet. Add one above — it'll be saved locally and pushed to Nimbra on next sync.";
// What a heading and a row without details take, until they are measured.
const DATE_HEIGHT = 34;
const ROW_HEIGHT = 62;
// The page's own names for its buttons, beside the kit's.
const PRIMARY = "tw-tasks-btn tw-tasks-btn-primary";
const SECONDARY = "tw-tasks-btn tw-tasks-btn-secondary";
const PRIORITY_CHOICES = [...PRIORITIES].map(([value, { label }]): Choice => [value, label]);

export function tasksView(state: TasksState, actions: TasksActions) {
  return html`
    <div class="page page-medium tasks-page">
      ${header(state, actions)}
      <div class="tw-tasks-body stack">${body(state, actions)}</div>
    </div>
  `;
}

/** The title and the sync's state in the first row, the buttons at the right of the second. */
function header(state: TasksState, actions: TasksActions) {
  const { tier } = state.model;
  // Until the list has loaded, "free" and "Never synced" would be guesses.
  const known = state.model !== NO_TASKS;
  const back = {
    onClick: actions.back,
    text: "← Dashboard",
    label: "Back to Dashboard",
    title: "Back to Dashboard",
    className: "tw-tasks-back-btn",
  };
  return html`
    <div class="tw-tasks-header">
      <div class="tw-tasks-header-row tw-tasks-header-row-1">
        ${backButton(back)}
        <div class="tw-tasks-header-title">
          <h1 class="tw-tasks-title">✅ Tasks</h1>
          <span class="tier-badge tw-tasks-tier-badge tier-${tier}" data-tier=${tier} title="Your Nimbra tier: ${tier}"
            ?hidden=${!known}>${tier}</span>
          ${iconButton("❔", "Help: how to use Tasks", actions.help, { className: "tw-tasks-help-btn" })}
        </div>
        <div class="tw-tasks-header-meta">${known ? syncInfo(state) : nothing}</div>
      </div>
      <div class="tw-tasks-header-row tw-tasks-header-row-2">
        <div class="tw-tasks-header-spacer"></div>
        <div class="tw-tasks-header-actions">${headerActions(state, actions)}</div>
      </div>
    </div>
  `;
}

function syncInfo({ model, autoSyncing, autoSyncError }: TasksState) {
  const text = model.last_sync ? `Last sync: ${formatDateTime(model.last_sync)}` : "Never synced";
  const syncing = html`<span class="tw-tasks-auto-sync" title="Pulling latest tasks from Nimbra">⟳ Syncing…</span>`;
  const stale = html`<span class="tw-tasks-auto-sync tw-tasks-auto-sync-error" title="Nimbra sync failed: ${autoSyncError}"
    >⚠ Stale</span>`;
  return html`<span class="tw-tasks-sync-info">${text}</span> ${autoSyncing ? syncing : autoSyncError && stale}`;
}

function headerActions({ model, busy }: TasksState, actions: TasksActions) {
  const disabled = busy || !model.paid;
  const tokenTitle = "Save a per-feature Nimbra token (falls back to your session token if skipped)";
  const syncTitle = "Push local changes and pull remote changes from Nimbra";
  return [
    button("↻ Refresh", actions.reload, { title: "Reload from disk", disabled: busy, className: SECONDARY }),
    model.has_token
      ? nothing
      : button("🔑 Set token", actions.setToken, { title: tokenTitle, disabled, className: SECONDARY }),
    button("🔄 Sync now", actions.sync, { kind: "primary", title: syncTitle, disabled, className: PRIMARY }),
  ];
}

function body(state: TasksState, actions: TasksActions) {
  const { model, editing, tasks, parts } = state;
  if (state.error) return html`<div class="tw-tasks-error error" role="alert">${state.error}</div>`;
  if (state.busy && !model.paid) return loadingState("Loading tasks…", "tw-tasks-empty");
  if (!model.paid) return upgradePanel("Tasks is a Pro feature", UPGRADE_TEXT, "tw-tasks-upgrade", PRIMARY);
  // Guarded, so that a keystroke in the form does not walk a long list.
  return html`${addForm(state, actions)} ${guard([model, editing, tasks, parts], () => taskList(state, actions))}`;
}

function addForm({ draft, busy }: TasksState, actions: TasksActions) {
  const submit = html`<button class="primary-button ${PRIMARY}" ?disabled=${busy || !draft.name.trim()}>+ Add</button>`;
  return html`
    <form class="tw-tasks-add-form card stack" @submit=${onSubmit(actions.add)}>
      ${taskFields(draft, "tw-tasks-add-row", html`<span class="grow"></span>${submit}`, actions.redraw)}
    </form>
  `;
}

/** Name and details, then a row of `rowClass` with priority and date and whatever `rowEnd` holds. */
function taskFields(draft: TaskDraft, rowClass: string, rowEnd: unknown, onChange?: () => void) {
  const { input, textArea, select } = draftFields(draft, onChange);
  const placeholder = "Task name (e.g. Call customer about Civic brakes)";
  const inputClass = (name: string) => `tw-tasks-input tw-tasks-input-${name}`;
  return html`
    ${input("name", { className: inputClass("name"), label: "Task name", placeholder, required: true })}
    ${textArea("description", 2, { className: inputClass("desc"), label: "Details", placeholder: "Details (optional)" })}
    <div class="row ${rowClass}">
      ${select("priority", PRIORITY_CHOICES, { className: inputClass("prio"), label: "Priority" })}
      ${input("date", { type: "date", className: inputClass("date"), label: "Date", required: true })}
      ${rowEnd}
    </div>
  `;
}

function taskList({ tasks, days, editing }: TasksState, actions: TasksActions) {
  if (tasks.length === 0) return emptyState({ title: EMPTY_TEXT, className: "tw-tasks-empty" });
  const lines = taskLines(days, tasks);
  return virtualList<TaskLine>({
    items: lines,
    key: (line) => ("date" in line ? `date ${line.date}` : (line.task?.local_id ?? `#${line.position}`)),
    estimate: (line) => ("date" in line ? DATE_HEIGHT : ROW_HEIGHT),
    className: "tw-tasks-list",
    label: "Tasks",
    place: (line) => ("date" in line ? undefined : { position: line.position, size: tasks.length }),
    onRange: (first, last) => actions.showTasks(positionNear(lines, first, 1) ?? 1, positionNear(lines, last, -1) ?? 1),
    row: (line) => {
      if ("date" in line) return html`<h2 class="tw-tasks-date-header">${dateHeading(line.date)}</h2>`;
      return line.task ? taskRow(line.task, editing, actions) : PENDING_ROW;
    },
  });
}

const PENDING_ROW = html`<div class="tw-tasks-row" aria-busy="true"><span class="muted">…</span></div>`;

function taskRow(task: Task, editing: Task | undefined, actions: TasksActions) {
  const title = task.local_id ? `local_id: ${task.local_id}` : "(no local_id — will be assigned on save)";
  return html`
    <div class="tw-tasks-row ${task.completed ? "is-completed" : ""}" title=${title}>
      <input type="checkbox" class="tw-tasks-checkbox" aria-label="Done: ${task.name}"
        .checked=${live(task.completed)} @change=${() => actions.toggle(task)} />
      ${editing?.local_id === task.local_id ? editForm(editing, actions) : taskSummary(task, actions)}
    </div>
  `;
}

function taskSummary(task: Task, { edit, remove }: TasksActions) {
  const { label, color } = PRIORITIES.get(task.priority) ?? { label: task.priority, color: "#888" };
  return html`
    <div class="tw-tasks-row-main grow">
      <div class="tw-tasks-row-name">${task.name}</div>
      ${task.description ? html`<div class="tw-tasks-row-desc muted">${task.description}</div>` : nothing}
    </div>
    <div class="tw-tasks-row-meta"><span class="tw-tasks-prio badge" style="--priority: ${color}">${label}</span></div>
    <div class="tw-tasks-row-actions row">
      ${iconButton("✎", "Edit", () => edit(task), { className: "tw-tasks-btn-icon" })}
      ${iconButton("🗑", "Delete", () => remove(task), { className: "tw-tasks-btn-icon tw-tasks-btn-icon-danger" })}
    </div>
  `;
}

function editForm(editing: Task, { edit, saveEdit }: TasksActions) {
  return html`
    <form class="tw-tasks-edit-form stack grow" @submit=${onSubmit(() => saveEdit(editing))}>
      <div class="tw-tasks-edit-fields stack">${taskFields(editing, "tw-tasks-edit-row", nothing)}</div>
      <div class="tw-tasks-edit-actions row">
        ${button("Cancel", () => edit(), { className: SECONDARY })} <button class="primary-button ${PRIMARY}">Save</button>
      </div>
    </form>
  `;
}
