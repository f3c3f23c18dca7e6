import { html, nothing } from "lit-html";
import { button } from "../../components/controls";
import { whenLoaded } from "../../components/states";
import { toast } from "../../components/toast";
import { errorText, handleAuthError } from "../../core/errors";
import { tierLabel, tierWord } from "../../core/format";
import { LOADING, type Loadable, load } from "../../core/loadable";
import type { PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { createView } from "../../core/view";
import { labelledRows } from "./rows";

interface UserInfo {
  email?: string | null;
  tier?: string;
  endpoint?: string;
  cache_age?: string;
}

export async function mountAccountPanel(container: HTMLElement, scope: Scope, options: PageOptions): Promise<void> {
  let user: Loadable<UserInfo> = LOADING;
  let refreshing = false;
  const redraw = createView(scope, container, () => [
    whenLoaded(user, { loading: "Loading account…", failed: "Could not load account" }, (info) =>
      accountView(info, refreshing, refreshTier),
    ),
    user.status === "failed"
      ? html`<div class="row">${button("Retry", retry, { id: "account-retry" })}</div>`
      : nothing,
  ]);
  await loadAccount();

  async function retry(): Promise<void> {
    user = LOADING;
    redraw();
    await loadAccount();
  }

  async function loadAccount(): Promise<void> {
    user = await load(scope.invoke<UserInfo>("tw_get_user_info"));
    if (user.status === "failed" && handleAuthError(user.error, options.onNeedsLogin)) return;
    redraw();
  }

  async function refreshTier(): Promise<void> {
    refreshing = true;
    redraw();
    try {
      await scope.invoke("tw_refresh_tier");
      await loadAccount();
    } catch (error) {
      if (handleAuthError(error, options.onNeedsLogin)) return;
      toast(`Refresh failed: ${errorText(error)}`, { kind: "error" });
    }
    refreshing = false;
    redraw();
  }
}

function accountView(info: UserInfo, refreshing: boolean, refresh: () => void) {
  return html`
    ${labelledRows("account", [
      ["Email", info.email || "—"],
      ["Tier", tierBadge(tierWord(info.tier))],
      ["Provider", html`<span class="mono">${info.endpoint || "—"}</span>`],
      ["Tier data", html`<span class="muted">${info.cache_age || "—"}</span>`],
    ])}
    ${button("↻ Refresh from Nimbra", refresh, { kind: "link", id: "refresh-tier", busy: refreshing && "Refreshing…" })}
  `;
}

function tierBadge(tier: string) {
  const look = tier || "free";
  return html`<span class="tier-badge tier-${look}" data-tier=${look}>${tierLabel(tier) || "Unknown"}</span>`;
}
