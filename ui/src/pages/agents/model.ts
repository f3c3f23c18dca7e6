import { type AgentTask, newAgentSettings } from "../../core/agent-task";

export interface AgentRun {
  id: number;
  status: string;
  scheduled_for: string;
  exit_code: number | null;
  acknowledged_at: string | null;
  summary: string | null;
  error: string | null;
}

export interface RunList {
  runs: AgentRun[];
  /** Runs whose worker has finished here, though the cloud does not know yet. */
  pending_local: number[];
  /** The same, but the cloud refused every report of them, and no more are sent. */
  not_reported: number[];
}

export interface Artifact {
  run_id: number;
  task_name: string | null;
  finished_at: string | null;
  scheduled_for: string;
  bytes: number;
  summary: string | null;
}

export interface ArtifactDetail {
  run_id: number;
  content: string | null;
}

export interface SchedulerStatus {
  running: boolean;
  tick_seconds: number;
  last_tick_at: number | null;
  total_launched: number;
  total_skipped: number;
  total_failed: number;
  note: string;
  last_error: string | null;
}

export interface RunnerStatus {
  running: boolean;
  installed: boolean;
}

export interface StorageQuota {
  total_quota_bytes: number;
  used_bytes: number;
  addon_bytes: number;
}

export type AgentDraft = ReturnType<typeof draftOf>;

export const TOOL_CHOICES = new Map([
  ["server", "Server tools (Nimbra runs them)"],
  ["client", "Client tools (this device runs them)"],
]);

export const NOTIFY_CHOICES = new Map([
  ["workspace", "Save to workspace"],
  ["none", "No notification"],
]);

const GREY = "#565f89";
const RUNNING = { label: "Running", color: "#e0af68" };
const FAILED = { label: "Failed", color: "#f7768e" };
const STATUSES = new Map([
  ["pending", { label: "Pending", color: "#7aa2f7" }],
  ["running", RUNNING],
  ["succeeded", { label: "Succeeded", color: "#9ece6a" }],
  ["failed", FAILED],
  ["skipped", { label: "Skipped", color: GREY }],
  ["cancelled", { label: "Cancelled", color: GREY }],
]);

/** The form's values for a definition, or for a new one. */
export function draftOf(task?: AgentTask) {
  const usual = newAgentSettings();
  return {
    id: task?.id,
    name: task?.name ?? "",
    prompt: task?.prompt ?? "",
    description: task?.description ?? "",
    model_id: task?.model_id ?? "",
    tool_execution: task?.tool_execution || usual.tool_execution,
    notify: task?.notify || usual.notify,
    priority: task?.priority || usual.priority,
    enabled: task?.enabled ?? usual.enabled,
    local_id: task?.local_id ?? usual.local_id,
  };
}

/** The command that stores a draft, with its arguments. */
export function saveCall({ id, local_id, ...draft }: AgentDraft): [string, Record<string, unknown>] {
  const description = draft.description.trim();
  const model_id = draft.model_id.trim();
  const args = { ...draft, name: draft.name.trim(), description, model_id };
  // In an update null means "unchanged", so an emptied field has to travel as an empty text.
  if (id !== undefined) return ["tw_agent_task_update", { args: { ...args, task_id: id } }];
  return [
    "tw_agent_task_create",
    { args: { ...args, description: description || null, model_id: model_id || null, local_id } },
  ];
}

export function runStatus(run: AgentRun, { pending_local, not_reported }: RunList): { label: string; color: string } {
  if (not_reported.includes(run.id)) return { ...FAILED, label: "Finished here, not reported" };
  if (pending_local.includes(run.id)) return { ...RUNNING, label: "Finishing…" };
  return STATUSES.get(run.status || "pending") ?? { label: run.status, color: GREY };
}

/** A run without a status counts as pending. */
export function hasEnded(runId: number, { runs }: RunList): boolean {
  return runs.some(({ id, status }) => id === runId && !["pending", "running"].includes(status || "pending"));
}

/** Empty before the scheduler has done anything. */
export function schedulerSummary(status: SchedulerStatus): string {
  const parts = [
    status.last_tick_at && `last check ${new Date(status.last_tick_at * 1000).toLocaleTimeString()}`,
    status.total_launched && `${status.total_launched} launched`,
    status.total_skipped && `${status.total_skipped} run elsewhere`,
    status.total_failed && `${status.total_failed} failed`,
  ];
  return parts.filter(Boolean).join(" · ");
}

/** "512 B", "1.5 KB", "15 KB". */
export function storageSize(bytes: number): string {
  const units = ["B", "KB", "MB", "GB", "TB"];
  let [value, unit] = [bytes, 0];
  for (; value >= 1024 && unit < units.length - 1; unit++) value /= 1024;
  return `${value.toFixed(value >= 10 || unit === 0 ? 0 : 1)} ${units[unit]}`;
}
