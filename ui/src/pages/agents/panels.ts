// The three panels under the tabs: new results, the scheduler and the storage in use.

import { html, nothing } from "lit-html";
import { button, progressBar } from "../../components/controls";
import { formatBytes, formatDateTime, percentOf } from "../../core/format";
import {
  type Artifact,
  type ArtifactDetail,
  type RunnerStatus,
  type SchedulerStatus,
  type StorageQuota,
  schedulerSummary,
  storageSize,
} from "./model";

export interface ResultActions {
  viewArtifact(runId: number): void;
  dismissArtifact(runId: number): void;
  closeArtifact(): void;
}

function panelHead(className: string, title: string, aside: unknown, asideClass = "tw-agent-sub") {
  return html`
    <div class="row ${className}">
      <h3 class="tw-agent-storage-label grow">${title}</h3><span class="${asideClass} muted small">${aside}</span>
    </div>
  `;
}

export function resultsPanel(artifacts: Artifact[], shown: ArtifactDetail | undefined, actions: ResultActions) {
  if (artifacts.length === 0) return nothing;
  const entry = (artifact: Artifact) => [
    resultRow(artifact, actions),
    shown?.run_id === artifact.run_id ? resultText(shown, actions) : nothing,
  ];
  return html`
    <section class="tw-agent-pending card stack">
      ${panelHead("tw-agent-pending-head", `New results (${artifacts.length})`, "Ready to download from your Nimbra workspace.")}
      ${artifacts.map(entry)}
    </section>
  `;
}

function resultRow(artifact: Artifact, actions: ResultActions) {
  const time = artifact.finished_at || artifact.scheduled_for;
  const facts = [time && formatDateTime(time), formatBytes(artifact.bytes)].filter(Boolean);
  return html`
    <div class="tw-agent-pending-row row">
      <div class="tw-agent-pending-info grow">
        <strong class="tw-agent-pending-name">${artifact.task_name || `Run #${artifact.run_id}`}</strong>
        <div class="tw-agent-pending-meta muted small">${facts.join(" · ")}</div>
        ${artifact.summary && html`<div class="tw-agent-pending-summary">${artifact.summary}</div>`}
      </div>
      <div class="tw-agent-pending-actions row">
        ${button("View", () => actions.viewArtifact(artifact.run_id), { className: "tw-agent-btn" })}
        ${button("Dismiss", () => actions.dismissArtifact(artifact.run_id), { className: "tw-agent-btn ghost" })}
      </div>
    </div>
  `;
}

function resultText({ content }: ArtifactDetail, { closeArtifact }: ResultActions) {
  return html`
    <div class="tw-agent-artifact">
      ${panelHead("tw-agent-artifact-head", "Result", button("Close", closeArtifact, { kind: "link", className: "tw-agent-btn ghost" }), "")}
      <pre class="tw-agent-artifact-body code-block" tabindex="0">${content || "(no output)"}</pre>
    </div>
  `;
}

function runnerNote({ running, installed }: RunnerStatus): string {
  if (running) return "🟢 Background runner active — schedules also fire while Tidewell is closed.";
  const state = installed ? "is installed but not running" : "not found";
  return `🟡 Background runner ${state} — schedules only fire while Tidewell is open.`;
}

export function schedulerPanel(status?: SchedulerStatus, runner?: RunnerStatus) {
  if (!status && !runner) return nothing;
  const head = status?.running
    ? panelHead("tw-agent-scheduler-head", "🟢 Scheduler", `Checking every ${status.tick_seconds}s`)
    : panelHead("tw-agent-scheduler-head", "🔴 Scheduler", "Not running");
  const aside = (text?: string) => text && html`<div class="tw-agent-scheduler-note muted small">${text}</div>`;
  return html`
    <section class="tw-agent-scheduler card stack">
      ${head}
      ${runner && html`<div class="tw-agent-scheduler-note">${runnerNote(runner)}</div>`}
      ${aside(status?.note)} ${aside(status && schedulerSummary(status))}
      ${status?.last_error && html`<div class="tw-agent-error inline error">${status.last_error}</div>`}
    </section>
  `;
}

export function storageMeter({ used_bytes, total_quota_bytes, addon_bytes }: StorageQuota) {
  const addOn = `Includes ${storageSize(addon_bytes)} of purchased add-on space.`;
  return html`
    <section class="tw-agent-storage card stack">
      ${panelHead("tw-agent-storage-head", "Artifact storage", `${storageSize(used_bytes)} of ${storageSize(total_quota_bytes)} used`, "tw-agent-storage-val")}
      ${progressBar(percentOf(used_bytes, total_quota_bytes), "Artifact storage", "tw-agent-storage-track", {
        className: "tw-agent-storage-fill",
      })}
      ${addon_bytes === 0 ? nothing : html`<div class="tw-agent-storage-extra muted small">${addOn}</div>`}
    </section>
  `;
}
