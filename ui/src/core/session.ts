// The two states of the UI, signed in and signed out, and the steps between them.

import { disablePalette, enablePalette } from "../components/palette/palette";
import { navigate, openPage } from "./navigation";
import type { PageId, PageParams } from "./page";
import { promptPendingArtifacts } from "./pending-artifacts";
import { setSignedIn } from "./registry";

export function mountLogin({ endpoint }: { endpoint?: string } = {}): void {
  setSignedIn(false);
  disablePalette();
  openPage("login", { endpoint, onSuccess: () => beginSession("dashboard") });
}

export function beginSession(firstPage: PageId, params?: PageParams): void {
  setSignedIn(true);
  enablePalette();
  navigate(firstPage, params);
  promptPendingArtifacts({ onView: viewResults }).catch((error) => console.error("[artifact-prompt] failed", error));
}

function viewResults(): void {
  try {
    navigate("agent-tasks");
  } catch (error) {
    console.error("[artifact-prompt] navigate failed", error);
  }
}
