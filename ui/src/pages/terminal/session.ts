import { errorText } from "../../core/errors";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { REPL_SHELL, unseenChunks } from "./model";
import type { Screen } from "./screen";

export interface SessionStatus {
  state: "starting" | "alive" | "dead";
  text: string;
}

interface TerminalPoll {
  alive: boolean;
  exit_info: string | null;
  chunks: { seq: number; data: string }[];
}

interface Session {
  id: string;
  lastSeq: number;
  /** Closes when the session is over or replaced, and so drops the answers still under way for it. */
  scope: Scope;
}

export const STARTING: SessionStatus = { state: "starting", text: "starting…" };

const POLL_PERIOD_MS = 100;
const INITIAL_COMMAND_DELAY_MS = 350;

/** The page's shell: at most one session at a time, whose output goes to the screen. */
export class ShellSession {
  /** While true, output waits in the application. */
  paused = false;

  #session?: Session;
  #starts = 0;

  constructor(
    private readonly scope: Scope,
    private readonly screen: Screen,
    private readonly onStatus: (status: SessionStatus) => void,
    private readonly initialCommand?: string,
  ) {
    scope.onClose(() => this.#release());
    // The window can also leave the whole web UI, for the chat.
    scope.on(window, "pagehide", () => this.#release());
  }

  /** Ends the current session, if any, and starts `shell`. Of starts that overlap, the last one holds. */
  async start(shell: string): Promise<void> {
    const start = ++this.#starts;
    const wanted = () => start === this.#starts && !this.scope.closed;
    await this.kill();
    if (!wanted()) return;
    if (shell === REPL_SHELL) return this.#reportAlive(shell);
    try {
      const id = await invoke<string>("tw_terminal_start", { shell });
      if (wanted()) this.#adopt(id, shell);
      else killQuietly(id);
    } catch (error) {
      if (!wanted()) return;
      this.screen.systemLine(`Failed to start ${shell}: ${errorText(error)}`);
      this.#reportEnded(`start failed: ${errorText(error)}`);
    }
  }

  async kill(): Promise<void> {
    const id = this.#drop();
    if (!id) return;
    this.#reportEnded("killed");
    try {
      await this.scope.invoke("tw_terminal_kill", { id });
      this.screen.systemLine("Sent kill.");
    } catch (error) {
      this.screen.systemLine(`Kill failed: ${errorText(error)}`);
    }
  }

  /** False when there is no session to take the line. */
  send(line: string): boolean {
    if (this.#session) this.#write(this.#session, line, line, "write failed");
    else this.screen.systemLine("no live session — click Restart");
    return this.#session !== undefined;
  }

  #adopt(id: string, shell: string): void {
    const session: Session = { id, lastSeq: 0, scope: this.scope.child() };
    this.#session = session;
    this.screen.systemLine(`Started ${shell} session (id ${id.slice(0, 8)}…)`);
    this.#reportAlive(shell);
    this.#schedulePoll(session);

    const command = this.initialCommand;
    if (!command) return;
    const sendCommand = () => this.#write(session, command, `${command}\n`, "initial command failed");
    session.scope.setTimeout(sendCommand, INITIAL_COMMAND_DELAY_MS);
  }

  #write({ id, scope }: Session, shown: string, input: string, failure: string): void {
    this.screen.echo(shown);
    scope
      .invoke("tw_terminal_write", { id, input })
      .catch((error) => this.screen.systemLine(`${failure}: ${errorText(error)}`));
  }

  // Each poll waits for the screen to take in the one before, so endless output cannot outrun the page.
  #schedulePoll(session: Session): void {
    session.scope.setTimeout(async () => {
      if (!this.paused) await this.#poll(session);
      this.#schedulePoll(session);
    }, POLL_PERIOD_MS);
  }

  async #poll(session: Session): Promise<void> {
    const { id, lastSeq: sinceSeq, scope } = session;
    try {
      const { alive, exit_info, chunks } = await scope.invoke<TerminalPoll>("tw_terminal_poll", { id, sinceSeq });
      const unseen = unseenChunks(chunks, sinceSeq);
      session.lastSeq = unseen.at(-1)?.seq ?? sinceSeq;
      if (unseen.length > 0) await scope.guard(this.screen.write(unseen.map((chunk) => chunk.data).join("")));
      if (alive) return;
      if (exit_info) this.screen.systemLine(`exit: ${exit_info}`);
      this.#release();
      this.#reportEnded(exit_info ?? "exited");
    } catch (error) {
      if (!errorText(error).includes("not found")) return this.screen.systemLine(`poll error: ${errorText(error)}`);
      this.#drop();
      this.#reportEnded("session gone");
    }
  }

  /** Stops following the session, and returns its id. */
  #drop(): string | undefined {
    const session = this.#session;
    this.#session = undefined;
    session?.scope.close();
    return session?.id;
  }

  /** The application keeps a session and its output, even after its end, until it is killed. */
  #release(): void {
    const id = this.#drop();
    if (id) killQuietly(id);
  }

  #reportAlive(shell: string): void {
    this.onStatus({ state: "alive", text: `${shell} · alive` });
  }

  #reportEnded(reason: string): void {
    this.onStatus({ state: "dead", text: `ended (${reason})` });
  }
}

function killQuietly(id: string): void {
  invoke("tw_terminal_kill", { id }).catch(() => {});
}
