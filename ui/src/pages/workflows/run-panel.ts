import { html, nothing } from "lit-html";
import { keyed } from "lit-html/directives/keyed.js";
import { button } from "../../components/controls";
import { outputLines, redrawFollowingOutput } from "../../components/run-output";
import { plural, shownName } from "../../core/format";
import { load } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { sessionStore } from "../../core/storage";
import { createView } from "../../core/view";
import { type RunPoll, WorkflowRun } from "../../core/workflow-run";
import { receiptOf, statusLook } from "./model";

/** Lets the page pick its run up again after the web UI was loaded anew, as on the way back from the chat. */
interface ActiveRun {
  sessionId: string;
  workflowName: string;
  startedAt: number;
  status: string;
  finishedAt: number | null;
}

const STORED_RUN = "tw.workflows.active_run.v1";

/** Shows one run, or why one could not be started or followed. Hidden otherwise. */
export class RunPanel {
  #shown?: { run: WorkflowRun; name: string } | { failure: string };
  #following?: Scope;
  readonly #redraw: () => void;

  constructor(
    private readonly container: HTMLElement,
    private readonly scope: Scope,
  ) {
    const redraw = createView(scope, container, () => this.#view());
    this.#redraw = () => redrawFollowingOutput(container, redraw);
    scope.onClose(() => this.close());
  }

  follow(run: WorkflowRun, name: string, startedAt = Date.now()): void {
    if (this.scope.closed) return;
    const remember = () => {
      const finishedAt = run.finished ? Date.now() : null;
      const record: ActiveRun = { sessionId: run.id, workflowName: name, startedAt, status: run.status, finishedAt };
      sessionStore.writeJson(STORED_RUN, record);
    };
    remember();
    run.follow(this.#show({ run, name }), () => {
      if (run.pollError) return this.fail(run.pollError);
      if (run.finished) remember();
      this.#redraw();
    });
  }

  async resume(): Promise<void> {
    const { sessionId, workflowName, startedAt } = (sessionStore.readJson(STORED_RUN) ?? {}) as Partial<ActiveRun>;
    if (typeof sessionId !== "string") return;
    const poll = await load(this.scope.invoke<RunPoll>("prose_poll", { sessionId, lastSeq: 0 }));
    if (poll.status === "failed") return sessionStore.remove(STORED_RUN);
    const run = new WorkflowRun(sessionId);
    run.takePoll(poll.value);
    this.follow(run, workflowName || "Workflow", startedAt);
  }

  fail(failure: string): void {
    this.#show({ failure });
  }

  close(): void {
    sessionStore.remove(STORED_RUN);
    this.#show(undefined);
  }

  /** Returns a scope that lasts until something else is shown. */
  #show(content: { run: WorkflowRun; name: string } | { failure: string } | undefined): Scope {
    this.#following?.close();
    this.#following = this.scope.child();
    this.#shown = content;
    this.#redraw();
    // A moment later, because the goal modal scrolls back to its tile as it closes.
    if (content) this.#following.setTimeout(() => this.container.scrollIntoView({ block: "nearest" }), 0);
    return this.#following;
  }

  #view() {
    const shown = this.#shown;
    if (!shown) return nothing;
    const close = button("Close", () => this.close(), { id: "workflows-active-done" });
    return "failure" in shown ? failureView(shown.failure, close) : runView(shown.run, shown.name, close);
  }
}

function runView(run: WorkflowRun, name: string, close: unknown) {
  const { finished, status, chunks } = run;
  const lines = finished ? chunks : chunks.filter(({ stream }) => stream !== "system");
  return html`
    <section id="workflows-active" class="card stack workflows-active-${finished ? "finished" : "running"}">
      <header class="row">
        ${keyed(status, statusPill(statusLook(status)))}
        <h2 class="grow">${shownName(name)}</h2>
        ${finished ? close : button("Cancel", () => run.cancel(), { kind: "danger", id: "workflows-active-kill" })}
      </header>
      <div id="workflows-active-output" class="run-output" tabindex="0">
        ${lines.length > 0 ? outputLines(lines, "workflows-active-line") : html`<span class="muted">Starting up…</span>`}
        ${finished ? receiptView(run) : nothing}
      </div>
    </section>
  `;
}

function failureView(text: string, close: unknown) {
  return html`
    <section id="workflows-active" class="card stack">
      <header class="row">
        ${statusPill({ ...statusLook("error"), label: "Couldn't start" })}
        <span class="grow"></span>
        ${close}
      </header>
      <p role="alert">${text}</p>
    </section>
  `;
}

function statusPill({ label, color }: { label: string; color: string }) {
  return html`<span
    id="workflows-active-status"
    class="badge workflows-active-status workflows-active-status-flash"
    role="status"
    style="--status: ${color}"
  >${label}</span>`;
}

function receiptView({ status, chunks }: WorkflowRun) {
  const { takeaway, lines, unusual } = receiptOf(status, chunks);
  const row = (label: string, value: string, className = "") =>
    html`<span><span class="muted">${label}</span> <strong class=${className}>${value}</strong></span>`;
  return html`
    <div class="workflows-active-receipt stack" role="status" aria-live="polite">
      <p>${takeaway}</p>
      <div class="row small">
        ${row("Status", statusLook(status).label, `workflows-receipt-status-${status}`)}
        ${row("Output", plural(lines, "line"))}
        ${unusual > 0 ? row("Unusual", plural(unusual, "line"), "workflows-receipt-warn") : nothing}
      </div>
    </div>
  `;
}
