import { navigate } from "../core/navigation";
import type { VoiceFailureNotice } from "../core/voice-model";
import { toast } from "./toast";

/** Says why the speech model is missing, with a button that leads to Settings or tries again. */
export function reportMissingModel({ title, body, kind, actionLabel }: VoiceFailureNotice, retry: () => void): void {
  const action = actionLabel === "Open Settings → Modules" ? () => navigate("settings") : retry;
  toast(`${title}: ${body}`, { kind, duration: 12000, actionLabel, action });
}
