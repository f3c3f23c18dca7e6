// The terminal page's second mode: runs one built-in workflow at a time and shows its output.

import { html } from "lit-html";
import { button } from "../../components/controls";
import { outputLines, redrawFollowingOutput } from "../../components/run-output";
import { errorText } from "../../core/errors";
import { shownName } from "../../core/format";
import { LOADING, type Loadable, load } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { createView, onSubmit } from "../../core/view";
import { GOAL_MISSING, startRun, type Workflow, WorkflowRun } from "../../core/workflow-run";

interface ReplState {
  workflows: Loadable<Workflow[]>;
  /** From the click on "Run" until the run has ended or is cancelled. */
  busy: boolean;
  status: string;
  summary: string;
  run?: WorkflowRun;
}

const STATUS_LABELS: Record<string, string> = { complete: "done", killed: "cancelled" };
const statusLabel = (status: string) => STATUS_LABELS[status] ?? status;

/** Returns the function that cancels the run, if there is one. */
export function mountRepl(container: HTMLElement, scope: Scope): () => void {
  const state: ReplState = { workflows: LOADING, busy: false, status: "idle", summary: "" };
  const redraw = createView(scope, container, () => replView(state, run, cancel));
  let attempt: { name: string; scope: Scope; cancelled: boolean } | undefined;

  const workflows = scope.invoke<Workflow[]>("prose_examples");
  void load(workflows.then((all) => all.filter(({ kind }) => kind === "workflow"))).then((workflows) =>
    update({ workflows }),
  );
  return cancel;

  function update(changes: Partial<ReplState>): void {
    Object.assign(state, changes);
    redrawFollowingOutput(container, redraw);
  }

  async function run(fields: FormData): Promise<void> {
    if (state.busy) return;
    const goal = String(fields.get("goal")).trim();
    const offered = state.workflows.status === "ready" ? state.workflows.value : [];
    const workflow = offered.find(({ file }) => file === fields.get("workflow"));
    if (!goal) return update({ summary: GOAL_MISSING });
    if (!workflow) return update({ summary: "Pick a workflow first." });

    attempt?.scope.close();
    const current = { name: workflow.name, scope: scope.child(), cancelled: false };
    attempt = current;
    update({ busy: true, status: "running", summary: `Starting ${workflow.name}…`, run: undefined });
    try {
      const started = new WorkflowRun(await startRun(workflow, goal));
      if (current.cancelled) return started.cancel();
      state.run = started;
      started.follow(current.scope, () => (current.cancelled ? update({}) : report(started, current.name)));
    } catch (error) {
      if (!current.cancelled) update({ busy: false, status: "error", summary: `Couldn't start: ${errorText(error)}` });
    }
  }

  function report({ pollError, finished, status }: WorkflowRun, name: string): void {
    if (pollError) update({ status: "error", summary: `poll failed: ${pollError}` });
    else if (finished) reportEnd(name, status);
    else update({ status, summary: `Starting ${name}…` });
  }

  function reportEnd(name: string, status: string): void {
    update({ busy: false, status, summary: `Last run: ${name} — ${statusLabel(status)}` });
  }

  function cancel(): void {
    if (!state.busy || !attempt) return;
    attempt.cancelled = true;
    state.run?.cancel();
    reportEnd(attempt.name, "killed");
  }
}

function replView(state: ReplState, run: (fields: FormData) => void, cancel: () => void) {
  const { busy, status, summary } = state;
  const lines = state.run?.chunks.filter(({ stream }) => stream !== "system") ?? [];
  return html`
    <form id="prose-repl-form" class="prose-repl-form row" @submit=${onSubmit(run)}>
      <label class="muted" for="prose-repl-workflow">Workflow:</label>
      <select id="prose-repl-workflow" name="workflow">${workflowOptions(state.workflows)}</select>
      <input
        id="prose-repl-goal"
        name="goal"
        class="grow"
        placeholder="What should this workflow look at?"
        aria-label="Goal"
        autocomplete="off"
        spellcheck="false"
      />
      <button id="prose-repl-run" class="primary-button" ?disabled=${busy}>Run</button>
      ${button("Cancel", cancel, { id: "prose-repl-cancel", className: busy ? "" : "hidden" })}
    </form>
    <div id="prose-repl-status" class="row" role="status">
      <span id="prose-repl-pill" class="badge state-pill" data-state=${status}>${statusLabel(status)}</span>
      <span id="prose-repl-summary" class="muted small">${summary}</span>
    </div>
    <div id="prose-repl-output" class="run-output" aria-live="polite" tabindex="0">
      ${outputLines(lines, "prose-repl-line")}
    </div>
  `;
}

function workflowOptions(workflows: Loadable<Workflow[]>) {
  if (workflows.status === "ready") {
    return workflows.value.map(({ file, name }) => html`<option value=${file}>${shownName(name)}</option>`);
  }
  const text = workflows.status === "failed" ? `Could not load workflows: ${errorText(workflows.error)}` : "Loading…";
  return html`<option value="">${text}</option>`;
}
