import { toast } from "../../components/toast";
import { handleAuthError } from "../../core/errors";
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
  const state: DashboardState = { launchingChat: false };
  const actions: DashboardActions = { navigate, openChat, openUserMenu: () => toast("Account menu — coming soon.") };
  const tools = new ToolsSection(scope, () => redraw());
  const redraw = createView(scope, container, () => dashboardView(state, actions, tools.view()));

  const user = await load(scope.invoke<UserInfo>("tw_get_user_info"));
  if (user.status === "failed" && handleAuthError(user.error, options.onNeedsLogin)) return;
  tools.load();
  const [tier, quota] = await Promise.all([
    optional(scope.invoke<{ tier?: string }>("tw_refresh_tier"), "[launchpad] tw_refresh_tier failed:"),
    optional(scope.invoke<Quota>("tw_get_quota"), "[launchpad] tw_get_quota failed:"),
  ]);
  state.account = accountOf(user.status === "ready" ? user.value : undefined, tier, quota);
  redraw();

  async function openChat(): Promise<void> {
    if (state.launchingChat) return;
    state.launchingChat = true;
    redraw();
    await launchChat();
    state.launchingChat = false;
    redraw();
  }
}
