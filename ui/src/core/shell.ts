// The page's only way to the desktop application.

import type { Invoke, Listen, ShellApi } from "../bridge/types";

/** Throws when the page is not shown by the application. */
export function shellApi(): ShellApi {
  if (!window.__TIDEWELL__) throw new Error("Tidewell runtime not available");
  return window.__TIDEWELL__;
}

/** The answer arrives even when the page was left meanwhile; `Scope.invoke` drops it then. */
export const invoke: Invoke = async (command, args = {}) => shellApi().core.invoke(command, args);

export const listen: Listen = async (event, handler) => shellApi().event.listen(event, handler);

export async function writeClipboardText(text: string): Promise<void> {
  await shellApi().clipboard.writeText(text);
}
