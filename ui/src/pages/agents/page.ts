import type { AgentTask } from "../../core/agent-task";
import { errorText, isPaidTierError, logError } from "../../core/errors";
import { load } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import { fetchPendingArtifacts } from "../../core/pending-artifacts";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView, find } from "../../core/view";
import {
  type AgentDraft,
  type Artifact,
  type ArtifactDetail,
  draftOf,
  hasEnded,
  type RunList,
  type RunnerStatus,
  type SchedulerStatus,
  type StorageQuota,
  saveCall,
} from "./model";
import { type AgentsActions, type AgentsState, agentsView } from "./view";
import "./style.css";

const FOLLOW_ROUNDS = 30;
const FOLLOW_PAUSE_MS = 2000;

export const agentsPage: Page = {
  id: "agent-tasks",
  label: "Agents",
  icon: "🤖",
  paletteItems: [
    {
      id: "page.agent-tasks",
      label: "Agents",
      category: "Page",
      icon: "🤖",
      keywords: ["agent", "schedule", "scheduled", "automation", "background", "run", "calendar", "briefing"],
      run: () => navigate("agent-tasks"),
    },
  ],
  mount,
};

const listRuns = () => invoke<RunList>("tw_agent_run_list", { args: { limit: 50 } });

/** A panel whose command fails is simply not shown. */
const forPanel = <T>(command: string) => invoke<T>(command).catch(() => undefined);

/** What has loaded. The definitions and the runs keep what they were where their list fails, and `failed` says why. */
async function loadEverything(): Promise<{ loaded: Partial<AgentsState>; failed?: { error: unknown } }> {
  const [tasks, runList, quota, scheduler, artifacts, runner] = await Promise.all([
    load(invoke<AgentTask[]>("tw_agent_task_list")),
    load(listRuns()),
    forPanel<StorageQuota>("tw_agent_storage_quota"),
    forPanel<SchedulerStatus>("tw_agent_scheduler_status"),
    fetchPendingArtifacts<Artifact>(),
    forPanel<RunnerStatus>("tw_agent_background_runner_status"),
  ]);
  const loaded: Partial<AgentsState> = { quota, scheduler, artifacts, runner };
  if (tasks.status === "ready") loaded.tasks = tasks.value;
  if (runList.status === "ready") loaded.runList = runList.value;
  return { loaded, failed: tasks.status === "failed" ? tasks : runList.status === "failed" ? runList : undefined };
}

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: AgentsState = { artifacts: [], tab: "definitions", needsUpgrade: false, busy: false };
  const actions: AgentsActions = {
    back: options.onBackToDashboard,
    showTab: (tab) => update({ tab }),
    closeForm: () => update({ draft: undefined }),
    closeArtifact: () => update({ shownArtifact: undefined }),
    dismissRun: (runId) => attempt(() => acknowledge(runId).then(reload)),
    retry: () => {
      update({ error: undefined });
      void reload();
    },
    openForm,
    save,
    remove,
    runNow,
    viewArtifact,
    dismissArtifact,
  };
  const redraw = createView(scope, container, () => agentsView(state, actions));
  const latest = scope.latest();
  await reload();

  function update(changes: Partial<AgentsState>): void {
    Object.assign(state, changes);
    redraw();
  }

  async function reload(): Promise<void> {
    const { loaded, failed } = await latest(loadEverything());
    if (failed) Object.assign(loaded, { needsUpgrade: isPaidTierError(failed.error), error: errorText(failed.error) });
    update(loaded);
  }

  /** Shows a failure at the foot of the page. */
  async function attempt(action: () => Promise<unknown>): Promise<void> {
    update({ error: undefined, busy: true });
    try {
      await action();
    } catch (error) {
      state.error = errorText(error);
    }
    update({ busy: false });
  }

  function openForm(task?: AgentTask): void {
    update({ draft: draftOf(task), tab: "definitions" });
    // This also brings the form into view from far down the list.
    find(container, "#tw-agent-name").focus();
  }

  function acknowledge(runId: number): Promise<unknown> {
    return scope.invoke("tw_agent_run_acknowledge", { runId });
  }

  function save(draft: AgentDraft): Promise<void> {
    return attempt(async () => {
      if (!draft.name.trim()) throw new Error("The agent needs a name.");
      if (!draft.prompt.trim()) throw new Error("The agent needs a prompt.");
      await scope.invoke(...saveCall(draft));
      update({ draft: undefined });
      await reload();
    });
  }

  function remove({ id, name }: AgentTask): void {
    if (!confirm(`Delete "${name}"? Calendar events bound to it will stop running.`)) return;
    void attempt(() => scope.invoke("tw_agent_task_delete", { taskId: id }).then(reload));
  }

  function runNow({ id }: AgentTask): Promise<void> {
    return attempt(async () => {
      const { run_id } = await scope.invoke<{ run_id: number }>("tw_agent_run_now", { taskId: id });
      await reload();
      void follow(run_id);
    });
  }

  async function follow(runId: number): Promise<void> {
    for (let round = 0; round < FOLLOW_ROUNDS; round++) {
      await new Promise<void>((resume) => scope.setTimeout(resume, FOLLOW_PAUSE_MS));
      try {
        const runList = await scope.guard(listRuns());
        update({ runList });
        if (hasEnded(runId, runList)) return;
      } catch (error) {
        logError(error, { page: "agent-tasks", op: "pollRun" });
      }
    }
  }

  function viewArtifact(runId: number): Promise<void> {
    return attempt(async () => {
      state.shownArtifact = await scope.invoke<ArtifactDetail>("tw_agent_artifact_detail", { runId });
    });
  }

  function dismissArtifact(runId: number): Promise<void> {
    return attempt(async () => {
      await acknowledge(runId);
      state.artifacts = state.artifacts.filter((artifact) => artifact.run_id !== runId);
      if (state.shownArtifact?.run_id === runId) state.shownArtifact = undefined;
    });
  }
}
