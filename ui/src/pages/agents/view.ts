import { html, nothing } from "lit-html";
import { button, field } from "../../components/controls";
import { draftFields } from "../../components/draft-fields";
import { type PageFrame, pageFrame } from "../../components/page-frame";
import { emptyState, loadingState } from "../../components/states";
import { upgradePanel } from "../../components/upgrade-panel";
import { virtualList } from "../../components/virtual-list";
import type { AgentTask } from "../../core/agent-task";
import { formatDateTime } from "../../core/format";
import { onSubmit } from "../../core/view";
import {
  type AgentDraft,
  type AgentRun,
  type Artifact,
  type ArtifactDetail,
  NOTIFY_CHOICES,
  type RunList,
  type RunnerStatus,
  runStatus,
  type SchedulerStatus,
  type StorageQuota,
  TOOL_CHOICES,
} from "./model";
import { type ResultActions, resultsPanel, schedulerPanel, storageMeter } from "./panels";

type Tab = "definitions" | "runs";

export interface AgentsState {
  /** Absent until the first load has succeeded, like `runList`. */
  tasks?: AgentTask[];
  runList?: RunList;
  quota?: StorageQuota;
  scheduler?: SchedulerStatus;
  runner?: RunnerStatus;
  artifacts: Artifact[];
  shownArtifact?: ArtifactDetail;
  tab: Tab;
  /** Present while the form is open. */
  draft?: AgentDraft;
  /** While an action runs, a second click must not create or start an agent twice. */
  busy: boolean;
  needsUpgrade: boolean;
  error?: string;
}

export interface AgentsActions extends ResultActions {
  back(): void;
  showTab(tab: Tab): void;
  openForm(task?: AgentTask): void;
  closeForm(): void;
  save(draft: AgentDraft): void;
  remove(task: AgentTask): void;
  runNow(task: AgentTask): void;
  dismissRun(runId: number): void;
  retry(): void;
}

export function agentsView(state: AgentsState, actions: AgentsActions) {
  const toggleForm = state.draft
    ? button("Cancel", actions.closeForm, { className: "tw-agent-primary" })
    : button("New agent", actions.openForm, { kind: "primary", className: "tw-agent-primary" });
  const frame: PageFrame = {
    title: "Scheduled agents",
    subtitle: "Reusable agent definitions. Bind one to a Calendar event to run it on a schedule.",
    className: "agent-tasks-page",
    classes: { header: "tw-agent-header", heading: "tw-agent-header-text", subtitle: "tw-agent-sub" },
    back: { onClick: actions.back },
    actions: !state.needsUpgrade && toggleForm,
  };
  const upgradeText = "Scheduled agents are available on Pro and above.";
  return pageFrame(
    frame,
    state.needsUpgrade
      ? upgradePanel("Agents is a Pro feature", upgradeText, "tw-agent-upgrade")
      : html`<div class="tw-agent-body stack">${body(state, actions)}</div>`,
  );
}

function body(state: AgentsState, actions: AgentsActions) {
  const tab = (name: Tab, label: string) => html`
    <button type="button" role="tab" class="tw-agent-tab chip" aria-selected=${state.tab === name}
      @click=${() => actions.showTab(name)}>${label}</button>
  `;
  return html`
    <div class="tw-agent-tabs row" role="tablist">${tab("definitions", "Definitions")} ${tab("runs", "Run history")}</div>
    ${state.tab === "definitions" ? definitions(state, actions) : runHistory(state.runList, actions)}
    ${state.tasks || state.error ? nothing : loadingState()}
    ${resultsPanel(state.artifacts, state.shownArtifact, actions)}
    ${schedulerPanel(state.scheduler, state.runner)}
    ${state.quota && storageMeter(state.quota)}
    ${state.error && html`<div class="tw-agent-error error" role="alert">${state.error}</div>`}
    ${state.error && !(state.tasks && state.runList) ? html`<div>${button("Retry", actions.retry, { id: "tw-agent-retry" })}</div>` : nothing}
  `;
}

function definitions({ tasks, draft, busy }: AgentsState, actions: AgentsActions) {
  if (tasks?.length === 0 && !draft) {
    const detail = "Create one, then bind it to a Calendar event to run it on a schedule.";
    return emptyState({ title: "No scheduled agents yet.", detail, className: "tw-agent-empty" });
  }
  return html`
    <div class="tw-agent-list stack">
      ${draft && definitionForm(draft, busy, actions)} ${tasks?.map((task) => definitionRow(task, busy, actions))}
    </div>
  `;
}

function definitionRow(task: AgentTask, busy: boolean, actions: AgentsActions) {
  const toolsTitle = TOOL_CHOICES.get(task.tool_execution) ?? task.tool_execution;
  return html`
    <div class="tw-agent-row card row">
      <div class="tw-agent-row-main grow">
        <div class="tw-agent-row-title row">
          <span class="tw-agent-status-dot ${task.enabled ? "on" : "off"}" title=${task.enabled ? "Enabled" : "Disabled"}></span>
          <strong class="tw-agent-name">${task.name || "(unnamed)"}</strong>
          <span class="tw-agent-badge badge" title=${toolsTitle}>${task.tool_execution === "client" ? "local" : "server"} tools</span>
          ${task.model_id && html`<span class="tw-agent-badge badge badge-info">${task.model_id}</span>`}
        </div>
        <div class="tw-agent-prompt">${task.prompt}</div>
        ${task.description && html`<div class="tw-agent-sub muted small">${task.description}</div>`}
      </div>
      <div class="tw-agent-row-actions row">
        ${button("Run now", () => actions.runNow(task), {
          title: "Run this agent now (in the background)",
          disabled: busy,
          className: "tw-agent-btn",
        })}
        ${button("Edit", () => actions.openForm(task), { className: "tw-agent-btn" })}
        ${button("Delete", () => actions.remove(task), { kind: "danger", className: "tw-agent-btn danger" })}
      </div>
    </div>
  `;
}

const agentField = (label: string, control: unknown) => field(label, control, undefined, "tw-agent-field");

function definitionForm(draft: AgentDraft, busy: boolean, actions: AgentsActions) {
  const { input, textArea, select, checkbox } = draftFields(draft);
  const isNew = draft.id === undefined;
  const examplePrompt = "Summarize today's schedule and flag anything that needs a decision.";
  return html`
    <form class="tw-agent-form card stack" @submit=${onSubmit(() => actions.save(draft))}>
      <h3>${isNew ? "New agent" : "Edit agent"}</h3>
      ${agentField("Name", input("name", { id: "tw-agent-name", placeholder: "Morning briefing" }))}
      ${agentField("Prompt", textArea("prompt", 5, { id: "tw-agent-prompt", placeholder: examplePrompt }))}
      <div class="tw-agent-form-grid">
        ${agentField("Description", input("description", { id: "tw-agent-description", placeholder: "Optional description" }))}
        ${agentField("Model", input("model_id", { id: "tw-agent-model", placeholder: "Optional model id (blank = your default)" }))}
        ${agentField("Tools", select("tool_execution", [...TOOL_CHOICES]))}
        ${agentField("Result", select("notify", [...NOTIFY_CHOICES]))}
      </div>
      <div class="tw-agent-form-actions row">
        ${checkbox("enabled", "Enabled", { className: "tw-agent-field inline grow" })}
        <button class="primary-button tw-agent-primary" ?disabled=${busy}>${isNew ? "Create agent" : "Save changes"}</button>
        ${button("Cancel", actions.closeForm, { className: "tw-agent-btn" })}
      </div>
    </form>
  `;
}

/** What a run without a summary takes, until it is measured. */
const RUN_HEIGHT = 64;

function runHistory(list: RunList | undefined, actions: AgentsActions) {
  if (list?.runs.length === 0) return emptyState({ title: "No runs yet.", className: "tw-agent-empty" });
  if (!list) return html`<div class="tw-agent-runs stack"></div>`;
  return virtualList<AgentRun>({
    items: list.runs,
    key: (run) => run.id,
    estimate: () => RUN_HEIGHT,
    className: "tw-agent-runs stack",
    label: "Runs",
    row: (run) => runEntry(run, list, actions),
  });
}

function runEntry(run: AgentRun, list: RunList, { dismissRun }: AgentsActions) {
  const { label, color } = runStatus(run, list);
  const dismiss = button("Dismiss", () => dismissRun(run.id), {
    title: "Mark as seen",
    className: "tw-agent-btn small button-small",
  });
  return html`
    <div class="tw-agent-run card">
      <div class="tw-agent-run-head row">
        <span class="tw-agent-run-dot" style="background: ${color}"></span>
        <strong class="tw-agent-run-status">${label}</strong>
        <span class="tw-agent-run-when muted grow">${run.scheduled_for && formatDateTime(run.scheduled_for)}</span>
        ${run.exit_code === null ? nothing : html`<span class="tw-agent-run-exit badge">exit ${run.exit_code}</span>`}
        ${run.acknowledged_at ? nothing : dismiss}
      </div>
      ${run.summary && html`<div class="tw-agent-run-summary">${run.summary}</div>`}
      ${run.error && html`<div class="tw-agent-run-error">${run.error}</div>`}
    </div>
  `;
}
