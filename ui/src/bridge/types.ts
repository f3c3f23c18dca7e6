// What the window puts into every top-level document before the document's own scripts run.

/** Calls a command. Rejects with the command's own error: a text, or any other JSON value. */
export type Invoke = <T = unknown>(command: string, args?: object) => Promise<T>;

export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

/** Resolves to the function that ends the subscription. */
export type Listen = <T = unknown>(event: string, handler: (event: ShellEvent<T>) => void) => Promise<() => void>;

export interface ProgramOutput {
  code: number;
  stdout: string;
  stderr: string;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** A verified package that the user installs, where Tidewell does not. */
export interface KeptPackage {
  path: string;
  /** For a shell. */
  installCommand: string;
}

/** A published version that is newer than the running one. */
export interface Update {
  version: string;
  currentVersion: string;
  /** The release notes. */
  body: string;
  /** Whether Tidewell installs it on this system; else it keeps the verified package for the user to install. */
  installs: boolean;
  download(onEvent?: (event: DownloadEvent) => void): Promise<void>;
  install(): Promise<void>;
  downloadAndInstall(
    onEvent?: (event: DownloadEvent) => void,
    options?: { restartAfterInstall?: boolean },
  ): Promise<void>;
  downloadAndKeep(onEvent?: (event: DownloadEvent) => void): Promise<KeptPackage>;
}

/** As the step that ran msiexec after Tidewell had ended recorded it. */
export interface InstallOutcome {
  version: string;
  /**
   * "restart-windows": installed, but Windows must restart before every file is replaced. "pending": not installed when
   * Tidewell last ended, and waiting for this run's exit.
   */
  result: "installed" | "restart-windows" | "failed" | "pending";
  message: string;
  /** msiexec's log, kept after anything but a plain success. */
  log: string;
}

export interface ShellApi {
  core: { invoke: Invoke };
  event: {
    listen: Listen;
    once: Listen;
    emit(event: string, payload?: unknown): Promise<void>;
    emitTo(target: string, event: string, payload?: unknown): Promise<void>;
  };
  app: { getVersion(): Promise<string>; getName(): Promise<string>; getIdentifier(): Promise<string> };
  clipboard: { writeText(text: string): Promise<void> };
  process: { exit(code?: number): Promise<void>; relaunch(): Promise<void> };
  shell: { execute(program: string, args: string[]): Promise<ProgramOutput> };
  updater: {
    /** `timeout` is in milliseconds. */
    check(options?: { timeout?: number }): Promise<Update | null>;
    /** How the installation that the last exit handed over went, once; null when none has ended since. */
    lastInstall(): Promise<InstallOutcome | null>;
  };
}

/** The payload of the event `tw:files-dropped`. */
export interface FilesDropped {
  paths: string[];
}

/** For scripts of the gateway's chat page. Outside the application only `hosted` and `isChatPage` exist. */
export interface HostBridge {
  hosted: boolean;
  isChatPage(): boolean;
  invoke?: Invoke;
  isModuleInstalled?(id: string): boolean;
  invokeModule?<T = unknown>(command: string, params?: object): Promise<T>;
  closeOverlay?(): Promise<unknown>;
}

declare global {
  interface Window {
    __TIDEWELL__?: ShellApi;
    __TIDEWELL_INTERNALS__?: { invoke: Invoke };
    __vavorodoHostBridge?: HostBridge;
  }
}
