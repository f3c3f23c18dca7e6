import type { Invoke } from "../types";

export interface InvokePath {
  label: string;
  invoke: Invoke;
}

/** The ways to the application that exist now, in order of preference. The page may have replaced any of them. */
export function invokePaths(): InvokePath[] {
  const through = (label: string, owner: { invoke?: Invoke } | undefined): InvokePath[] =>
    typeof owner?.invoke === "function" ? [{ label, invoke: owner.invoke.bind(owner) as Invoke }] : [];
  const current = [
    ...through("tidewell.core.invoke", window.__TIDEWELL__?.core),
    ...through("TIDEWELL_INTERNALS.invoke", window.__TIDEWELL_INTERNALS__),
  ];
  if (current.length > 0) return current;
  return through("tidewell.invoke (legacy)", window.__TIDEWELL__ as { invoke?: Invoke } | undefined);
}

/**
 * Sends the call through the first path that takes it, and throws the first error when none does. A call that was
 * sent is never sent again, whatever its answer: a command may have side effects.
 */
export function sendOnce<T>(
  paths: InvokePath[],
  command: string,
  args?: object,
): { path: InvokePath; answer: Promise<T> } {
  let firstError: unknown;
  for (const path of paths) {
    try {
      return { path, answer: path.invoke<T>(command, args) };
    } catch (error) {
      firstError ||= error;
    }
  }
  throw firstError || new Error(`all invoke paths failed for ${command}`);
}

export async function bridgeInvoke<T>(command: string, args?: object): Promise<T> {
  const paths = invokePaths();
  if (paths.length === 0) throw new Error("no Tidewell invoke available");
  return sendOnce<T>(paths, command, args).answer;
}

export function describeError(error: unknown): string {
  return (error as Error | null | undefined)?.message || String(error ?? "") || "unknown";
}
