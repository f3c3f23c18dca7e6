import type { Scope } from "../../core/scope";
import { shellApi } from "../../core/shell";
import { createView } from "../../core/view";
import { toast } from "../toast";
import { Upgrades } from "./model";
import { upgradesView } from "./view";
import "./style.css";

// One for all mounts, so that a download which outlives its page reports to the next one.
const upgrades = new Upgrades(shellApi);

/**
 * Tells, once, how the installation that the last exit handed over went, or why the update was not installed then; a
 * restart of Windows is no plain success.
 */
export async function showLastInstall(): Promise<void> {
  const outcome = await upgrades.takeLastInstall();
  if (!outcome) return;
  const kind = outcome.result === "installed" ? "success" : outcome.result === "failed" ? "error" : "warn";
  toast(outcome.message, { kind, sticky: kind !== "success" });
}

/** Fills `container` with the "Updates" block until `scope` closes. */
export function mountUpgradesPanel(container: HTMLElement, scope: Scope): void {
  let restarting = false;
  const actions = { check: () => upgrades.check(), install, restart };
  const redraw = createView(scope, container, () => upgradesView(upgrades.current, restarting, actions));
  upgrades.onChange = redraw;
  scope.onClose(() => upgrades.reset());

  async function install(): Promise<void> {
    if (!(await upgrades.install())) return;
    if (upgrades.current.state === "restart-required")
      toast("Update verified. Restart to install it.", { kind: "success" });
    else toast("Update downloaded and verified. Install it as the panel says.", { kind: "success" });
  }

  async function restart(): Promise<void> {
    restarting = true;
    redraw();
    await upgrades.restart();
  }
}
