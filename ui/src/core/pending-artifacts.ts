import { toast } from "../components/toast";
import { invoke } from "./shell";

/** Empty on any failure: an account without agents is refused, and that is nothing to report. */
export async function fetchPendingArtifacts<Artifact>(): Promise<Artifact[]> {
  try {
    const answer = await invoke<{ artifacts?: Artifact[] }>("tw_agent_pending_artifacts");
    return answer.artifacts ?? [];
  } catch {
    return [];
  }
}

/** Tells the user of agent results that have not been fetched yet. */
export async function promptPendingArtifacts({ onView }: { onView: () => void }): Promise<void> {
  const count = (await fetchPendingArtifacts()).length;
  if (count === 0) return;
  const text = count === 1 ? "1 agent result is ready to download" : `${count} agent results are ready to download`;
  toast(text, { duration: 9000, actionLabel: "View results", action: onView });
}
