import { toast } from "../../components/toast";
import { errorText, handleAuthError } from "../../core/errors";
import { load, optional } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { createView } from "../../core/view";
import { launchChat } from "./chat";
import { accountOf, type Quota, type UserInfo } from "./model";
import { ToolsSection } from "./tools";
import { type DashboardActions, type DashboardState, dashboardView } from "./view";
import "./style.css";

/** The dashboard is the way to everything else, so a stalled cloud holds it back no longer than this. */
const LONGEST_WAIT_MS = 3000;

export const dashboardPage: Page = {
  id: "dashboard",
  paletteItems: [
    {
      id: "page.dashboard",
      label: "Dashboard",
      category: "Page",
      icon: "🏠",
      keywords: ["home", "main", "tiles"],
      run: () => navigate("dashboard"),
    },
  ],
  mount,
};

/** The same page under its second id. */
export const launchpadPage: Page = { id: "dashboard-launchpad", mount };

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: DashboardState = { launchingChat: false, chatSilent: false, waitedEnough: false };
  const actions: DashboardActions = { navigate, openChat, openUserMenu: () => toast("Account menu — coming soon.") };
  const tools = new ToolsSection(scope, () => redraw());
  const redraw = createView(scope, container, () => dashboardView(state, actions, tools.view()));
  scope.setTimeout(() => {
    state.waitedEnough = true;
    redraw();
  }, LONGEST_WAIT_MS);

  const user = await load(scope.invoke<UserInfo>("tw_get_user_info"));
  if (user.status === "failed" && handleAuthError(user.error, options.onNeedsLogin)) return;
  if (user.status === "failed") reportFailure(user.error);
  tools.load();
  const [tier, quota] = await Promise.all([ask<{ tier?: string }>("tw_refresh_tier"), ask<Quota>("tw_get_quota")]);
  state.account = accountOf(user.status === "ready" ? user.value : undefined, tier, quota);
  redraw();

  function ask<T>(command: string): Promise<T | undefined> {
    const call = scope.invoke<T>(command);
    call.catch(reportFailure);
    return optional(call, `[launchpad] ${command} failed:`);
  }

  function reportFailure(error: unknown): void {
    state.failure ??= `Could not load your account: ${errorText(error)}`;
    redraw();
  }

  async function openChat(): Promise<void> {
    if (state.launchingChat) return;
    state.launchingChat = true;
    state.chatSilent = false;
    redraw();
    const onSilent = () => {
      state.chatSilent = true;
      redraw();
    };
    await launchChat({ onSilent, wanted: () => !scope.closed });
    state.launchingChat = false;
    state.chatSilent = false;
    redraw();
  }
}
