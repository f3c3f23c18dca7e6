// Starting and following workflow runs, for the Workflows page and the terminal's REPL.

import { errorText } from "./errors";
import type { Scope } from "./scope";
import { invoke } from "./shell";

export interface Workflow {
  name: string;
  description: string;
  kind: "workflow" | "specialist";
  file: string;
  parallel_count: number;
}

export interface Chunk {
  seq: number;
  stream: "stdout" | "stderr" | "system";
  data: string;
}

export interface RunPoll {
  chunks: Chunk[];
  status: string;
  finished: boolean;
}

export const GOAL_MISSING = "Tell the workflow what to look at first.";

const POLL_PERIOD_MS = 1000;
const REDRAW_DELAY_MS = 30;

/** Resolves to the run's id. */
export async function startRun(workflow: Workflow, goal: string): Promise<string> {
  const run = await invoke<{ session_id: string }>("prose_run", { fileOrSlug: workflow.file, userInput: goal });
  return run.session_id;
}

/**
 * What a run has reported so far, with each chunk once and in order. Events bring chunks at once but may be missed or
 * overtake each other, so only the very next one is taken from them; polls fill the gaps and have the last word.
 */
export class WorkflowRun {
  readonly chunks: Chunk[] = [];
  status = "running";
  finished = false;
  /** Why the latest poll failed. */
  pollError?: string;

  constructor(readonly id: string) {}

  get lastSeq(): number {
    return this.chunks.at(-1)?.seq ?? 0;
  }

  takeEvent(chunk: Chunk): void {
    if (chunk.seq === this.lastSeq + 1) this.chunks.push(chunk);
  }

  takePoll({ chunks, status, finished }: RunPoll): void {
    this.chunks.push(...chunks.filter((chunk) => chunk.seq > this.lastSeq));
    this.status = status;
    this.finished = finished;
    this.pollError = undefined;
  }

  /** The end then arrives like any other. */
  cancel(): void {
    invoke("prose_kill", { sessionId: this.id }).catch(() => {});
  }

  /** Keeps this object current until the run has finished or `owner` closes. The run itself outlives that. */
  follow(owner: Scope, onChange: () => void): void {
    const scope = owner.child();
    let redrawDue = false;

    const poll = async () => {
      try {
        this.takePoll(await scope.invoke<RunPoll>("prose_poll", { sessionId: this.id, lastSeq: this.lastSeq }));
      } catch (error) {
        this.pollError = errorText(error);
      }
      if (this.finished) scope.close();
      onChange();
    };
    const onChunk = ({ chunk }: { chunk: Chunk }) => {
      this.takeEvent(chunk);
      if (redrawDue) return;
      redrawDue = true;
      scope.setTimeout(() => {
        redrawDue = false;
        onChange();
      }, REDRAW_DELAY_MS);
    };
    const listen = <T>(event: string, handler: (payload: T) => void) =>
      scope
        .listen<T & { session_id: string }>(event, (payload) => payload.session_id === this.id && handler(payload))
        .catch((error) => console.warn(`[workflows] no ${event} events, polling only:`, error));

    void listen("prose:chunk", onChunk);
    void listen("prose:status", poll);
    scope.setInterval(poll, POLL_PERIOD_MS);
    void poll();
  }
}
