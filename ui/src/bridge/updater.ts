// The updater's part of the page-side API. The application keeps the offered update: a page never names a download.

import type { DownloadEvent, InstallOutcome, Invoke, KeptPackage, Listen, ShellApi, Update } from "./types";

type Offer = Pick<Update, "version" | "currentVersion" | "body" | "installs">;

export function updaterApi(invoke: Invoke, listen: Listen): ShellApi["updater"] {
  async function withProgress<T>(command: string, onEvent?: (event: DownloadEvent) => void): Promise<T> {
    const unlisten = await listen<DownloadEvent>("updater:download", ({ payload }) => onEvent?.(payload));
    try {
      return await invoke<T>(command);
    } finally {
      unlisten();
    }
  }

  const steps: Omit<Update, keyof Offer> = {
    download: (onEvent) => withProgress("updater.download", onEvent),
    install: () => invoke("updater.install"),
    async downloadAndInstall(onEvent, options) {
      await withProgress("updater.download_and_install", onEvent);
      if (options?.restartAfterInstall) await invoke("process.restart");
    },
    downloadAndKeep: (onEvent) => withProgress<KeptPackage>("updater.download_and_keep", onEvent),
  };

  return {
    async check(options) {
      const offer = await invoke<Offer | null>("updater.check", options);
      return offer && { ...offer, ...steps };
    },
    lastInstall: () => invoke<InstallOutcome | null>("updater.last_install"),
  };
}
