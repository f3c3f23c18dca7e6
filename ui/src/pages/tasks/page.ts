import { openHelp } from "../../components/help-overlay";
import { errorText } from "../../core/errors";
import { type ListPart, ListParts } from "../../core/list-parts";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { TASKS_HELP, TASKS_HELP_WORDING } from "./help";
import { NO_TASKS, newDraft, TASKS_PART, type Task, type TasksModel } from "./model";
import { type TasksActions, type TasksState, tasksView } from "./view";
import "./style.css";

const SYNC_QUESTION =
  "Sync tasks with Nimbra? Local changes will be pushed; remote changes pulled. Conflicts resolve by latest `updated_at` (server wins on tie).";
const TOKEN_QUESTION =
  "Paste a Nimbra API token (long-lived, not your session JWT).\n\nLeave blank to cancel. You can also skip this — sync will use your active session token automatically.";

export const tasksPage: Page = {
  id: "tasks",
  label: "Tasks",
  icon: "✅",
  paletteItems: [
    {
      id: "page.tasks",
      label: "Tasks",
      category: "Page",
      icon: "✅",
      keywords: ["todo", "task", "reminder", "checklist", "follow-up", "velmora bot"],
      run: () => navigate("tasks"),
    },
  ],
  mount,
};

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: TasksState = {
    model: NO_TASKS,
    tasks: [],
    days: {},
    parts: 0,
    busy: true,
    autoSyncing: false,
    draft: newDraft(),
  };
  const actions: TasksActions = {
    back: options.onBackToDashboard,
    help: () => openHelp(scope, TASKS_HELP, TASKS_HELP_WORDING),
    redraw: () => redraw(),
    toggle: (task) => perform("tw_task_done", { localId: task.local_id, completed: !task.completed }),
    edit: (task) => update({ editing: task?.local_id ? { ...task } : undefined }),
    reload,
    add,
    saveEdit,
    remove,
    showTasks,
    sync,
    setToken,
  };
  const redraw = createView(scope, container, () => tasksView(state, actions));
  const latest = scope.latest();
  const parts = new ListParts<Task>(TASKS_PART, {
    fetch: async (offset, limit) => partOf(await scope.invoke<TasksModel>("tw_tasks_page", { offset, limit })),
    placed: () => update({ parts: state.parts + 1 }),
    failed: (error) => update({ error: errorText(error) }),
  });
  await reload();
  if (state.model.paid) void syncQuietly();

  function update(changes: Partial<TasksState>): void {
    Object.assign(state, changes);
    redraw();
  }

  async function reload(): Promise<void> {
    update({ busy: true, error: undefined });
    try {
      const model = await latest(invoke<TasksModel>("tw_tasks_page", { offset: 0, limit: TASKS_PART }));
      parts.begin(partOf(model));
      update({ model, tasks: parts.items, days: model.days ?? {}, busy: false });
      parts.showAgain();
    } catch (error) {
      update({ error: errorText(error), busy: false });
    }
  }

  /** Tasks go by their places among all, from 1. */
  function showTasks(first: number, last: number): void {
    parts.show(first - 1, last - 1);
  }

  /** Calls a command and reloads, with `afterwards` applied in between. Undefined when the command failed. */
  async function perform<T>(command: string, args: Record<string, unknown>, afterwards: Partial<TasksState> = {}) {
    update({ busy: true, error: undefined });
    try {
      const result = await scope.invoke<T>(command, args);
      Object.assign(state, afterwards);
      await reload();
      return result;
    } catch (error) {
      update({ error: errorText(error), busy: false });
      return undefined;
    }
  }

  function add(): void {
    const name = state.draft.name.trim();
    if (!name || state.busy) return;
    const args = { ...state.draft, name, description: state.draft.description.trim() || null };
    void perform("tw_task_add", { args }, { draft: newDraft() });
  }

  function saveEdit({ local_id, name, description, priority, date }: Task): void {
    const args = { local_id, name, description, priority, date, completed: null };
    void perform("tw_task_update", { args }, { editing: undefined });
  }

  function remove(task: Task): void {
    if (!confirm(`Delete task "${task.name}"? This can't be undone.`)) return;
    void perform("tw_task_delete", { localId: task.local_id });
  }

  async function syncQuietly(): Promise<void> {
    update({ autoSyncing: true });
    try {
      await scope.invoke("tw_task_sync", { server: null });
    } catch (error) {
      update({ autoSyncing: false, autoSyncError: errorText(error) });
      return;
    }
    // Cleared before the reload, which never returns when one that the user started overtakes it.
    state.autoSyncing = false;
    await reload();
  }

  async function sync(): Promise<void> {
    if (!confirm(SYNC_QUESTION)) return;
    const summary = await perform<string>("tw_task_sync", { server: null }, { autoSyncError: undefined });
    if (summary !== undefined) alert(`Nimbra sync complete:\n\n${summary}`);
  }

  function setToken(): void {
    const token = prompt(TOKEN_QUESTION)?.trim();
    if (token) void perform("tw_task_login", { token });
  }
}

function partOf({ tasks, offset = 0, total = 0 }: TasksModel): ListPart<Task> {
  return { items: tasks ?? [], offset, total };
}
