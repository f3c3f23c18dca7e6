// The steps from "check" to "restart", and their wording.

import type { DownloadEvent, InstallOutcome, ShellApi, Update } from "../../bridge/types";
import { errorText } from "../../core/errors";
import { percentOf } from "../../core/format";

export interface UpgradeState {
  state:
    | "idle"
    | "checking"
    | "available"
    | "up-to-date"
    | "downloading"
    | "installing"
    | "saving"
    | "restart-required"
    | "kept"
    | "installed"
    | "restart-windows"
    | "error";
  message: string;
  /** Only while downloading, and never above 99. */
  percent?: number;
  /** Only while an update is on offer. */
  notes?: string;
  /** Whether the update on offer is installed by Tidewell, or kept for the user to install. */
  installs?: boolean;
  /** Only once a package is kept: what installs it. */
  installCommand?: string;
}

const IDLE: UpgradeState = { state: "idle", message: "Ready to check for upgrades." };
const OUTCOME_STATES: Record<InstallOutcome["result"], UpgradeState["state"]> = {
  installed: "installed",
  "restart-windows": "restart-windows",
  failed: "error",
  pending: "restart-required",
};
const CHECK_TIMEOUT_MS = 15_000;
const LONGEST_FAILURE = 240;
const SIZE_UNITS = ["B", "KB", "MB", "GB"];

/** The first pattern that matches wins. */
const FAILURES: [RegExp, string][] = [
  [
    /network|dns|connect|timed out|timeout|unreachable|offline/i,
    "Could not reach the update server. Check your internet connection and try again.",
  ],
  [/404|not found/i, "The update manifest was not found on the server."],
  [/json|parse|malformed/i, "The update manifest could not be read — it may be corrupt."],
  [
    /signature|verify|minisign/i,
    "The downloaded update failed its signature check and was rejected. Do not install it.",
  ],
  [/arch|target/i, "This update is not available for your system architecture."],
];

export function failureWording(failure: unknown): string {
  const text = errorText(failure ?? "").trim();
  if (!text) return "Unknown error.";
  const known = FAILURES.find(([pattern]) => pattern.test(text));
  if (known) return known[1];
  return text.length > LONGEST_FAILURE ? `${text.slice(0, LONGEST_FAILURE)}…` : text;
}

/** "512 B", "3.4 MB", "12 MB"; empty for an unknown size. */
export function sizeWording(bytes: number): string {
  if (!(bytes > 0)) return "";
  let value = bytes;
  let unit = 0;
  for (; value >= 1024 && unit < SIZE_UNITS.length - 1; unit++) value /= 1024;
  return `${value.toFixed(value >= 10 || unit === 0 ? 0 : 1)} ${SIZE_UNITS[unit]}`;
}

export class Upgrades {
  current = IDLE;
  onChange = () => {};
  readonly #shell: () => Pick<ShellApi, "updater" | "process">;
  #pending: Update | null = null;

  constructor(shell: () => Pick<ShellApi, "updater" | "process">) {
    this.#shell = shell;
  }

  /** Forgets what was found. A download that is running goes on, and goes on reporting. */
  reset(): void {
    this.#pending = null;
    this.current = IDLE;
  }

  async check(): Promise<void> {
    this.#pending = null;
    this.#show({ state: "checking", message: "Checking for upgrades…" });
    try {
      const update = await this.#shell().updater.check({ timeout: CHECK_TIMEOUT_MS });
      this.#pending = update;
      this.#show(
        update
          ? {
              state: "available",
              message: `Version ${update.version} is available.`,
              notes: update.body,
              installs: update.installs,
            }
          : { state: "up-to-date", message: "You're on the latest version." },
      );
    } catch (failure) {
      this.#fail(failure);
    }
  }

  /** Tells whether the update was installed, or kept where Tidewell installs nothing. */
  async install(): Promise<boolean> {
    const update = this.#pending;
    if (!update) {
      this.#show({ state: "error", message: "Check for upgrades first." });
      return false;
    }
    this.#show({ state: "downloading", message: "Downloading update…", percent: 0 });
    try {
      if (!update.installs) {
        const kept = await update.downloadAndKeep(
          this.#followDownload({ state: "saving", message: "Saving the verified package…" }),
        );
        this.#show({
          state: "kept",
          message: `Version ${update.version} is downloaded and verified: ${kept.path}. Install it with:`,
          installCommand: kept.installCommand,
        });
        return true;
      }
      await update.downloadAndInstall(this.#followDownload({ state: "installing", message: "Installing update…" }), {
        restartAfterInstall: false,
      });
    } catch (failure) {
      this.#fail(failure);
      return false;
    }
    // Windows replaces no program that is running: the package is installed once Tidewell has ended.
    this.#show({ state: "restart-required", message: "Update verified. Restart Tidewell to install it." });
    return true;
  }

  /**
   * Puts how the installation that the last exit handed over went into the status line, once; an update that was not
   * installed then and waits for this exit is offered again.
   */
  async takeLastInstall(): Promise<InstallOutcome | null> {
    const outcome = await this.#shell().updater.lastInstall();
    if (outcome) this.#show({ state: OUTCOME_STATES[outcome.result], message: outcome.message });
    return outcome;
  }

  async restart(): Promise<void> {
    try {
      await this.#shell().process.relaunch();
    } catch (failure) {
      this.#fail(failure);
    }
  }

  /** `finishing` is what follows a download that has passed verification. */
  #followDownload(finishing: UpgradeState): (event: DownloadEvent) => void {
    let received = 0;
    let total = 0;
    // The percentage last put in the status line: the first chunk puts one there, even 0.
    let shown: number | undefined;
    return (event) => {
      if (event.event === "Started") {
        total = event.data.contentLength ?? 0;
        this.#show({ state: "downloading", message: `Downloading update… (${sizeWording(total)})`, percent: 0 });
      } else if (event.event === "Progress") {
        received += event.data.chunkLength;
        const percent = Math.min(99, percentOf(received, total));
        if (total <= 0 || percent === shown) return;
        shown = percent;
        this.#show({ state: "downloading", message: `Downloading update… ${percent}%`, percent });
      } else if (event.event === "Finished") {
        this.#show(finishing);
      }
    };
  }

  #fail(failure: unknown): void {
    this.#show({ state: "error", message: failureWording(failure) });
  }

  #show(state: UpgradeState): void {
    this.current = state;
    this.onChange();
  }
}
