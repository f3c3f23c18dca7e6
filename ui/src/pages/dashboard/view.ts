import { html, nothing } from "lit-html";
import { progressBar } from "../../components/controls";
import { emptyState, errorBox, loadingState } from "../../components/states";
import { percentOf, tierLabel } from "../../core/format";
import { OS_NAME } from "../../core/os";
import type { PageId, PageParams } from "../../core/page";
import { type Account, accountOf, firstName, salutation } from "./model";

export interface DashboardState {
  /** Absent while it loads. */
  account?: Account;
  /** The page is then shown without the account. */
  waitedEnough: boolean;
  /** Why some of the account is missing. */
  failure?: string;
  launchingChat: boolean;
  /** The gateway runs but did not answer when the chat tile was last used; the notice beside tells more. */
  chatSilent: boolean;
}

export interface DashboardActions {
  navigate(page: PageId, params?: PageParams): void;
  openChat(): void;
  openUserMenu(): void;
}

interface LaunchTile {
  action: string;
  icon: string;
  title: string;
  detail: unknown;
  busy?: boolean;
  open(): void;
}

// Grouping asked for explicitly, because the plain C locale groups no digits by itself. Made at first use: it loads
// the locale's data, which the start of the window need not wait for.
let grouping: Intl.NumberFormat | undefined;

function grouped(count: number): string {
  grouping ??= new Intl.NumberFormat(undefined, { useGrouping: true });
  return grouping.format(count);
}

const SILENT_GATEWAY = html`<span class="tw-launch-note" role="status">VavoRodo is not answering yet. Waiting for it…</span>`;

const WAITING_ROW = html`<div class="tw-tier-row muted" role="status">Waiting for Nimbra…</div>`;

export function dashboardView(state: DashboardState, actions: DashboardActions, tools: unknown) {
  if (!state.account && !state.waitedEnough) {
    return html`<div class="tw-launchpad">${loadingState("Loading your dashboard…", "tw-loading")}</div>`;
  }
  const account = state.account ?? accountOf();
  return html`
    <div class="tw-launchpad">
      ${topBar(account, actions)}
      ${state.account ? tierRow(account, actions) : WAITING_ROW}
      <div class="tw-container">
        ${errorBox(state.failure, "tw-account-error")}
        <h1 class="tw-greeting">${salutation(new Date().getHours())}, <em>${firstName(account.displayName)}</em>.</h1>
        <section class="tw-launch">
          <div class="tw-launch-grid">${launchTiles(state, actions).map(launchTile)}</div>
        </section>
        <section class="tw-tools stack">${tools}</section>
        ${recentSection()}
      </div>
    </div>
  `;
}

function topBar({ displayName }: Account, { navigate, openUserMenu }: DashboardActions) {
  return html`
    <header class="tw-topbar">
      <span class="tw-brand">🌊 Tidewell</span>
      <button type="button" class="tw-user" data-action="user-menu" @click=${openUserMenu}>
        <span class="truncate">${displayName || "Account"}</span>
        <span class="muted" aria-hidden="true">▾</span>
      </button>
      <button
        type="button"
        class="icon-link tw-iconbtn"
        title="Settings"
        aria-label="Settings"
        data-action="settings"
        @click=${() => navigate("settings")}
      >⚙</button>
    </header>
  `;
}

function tierRow({ tier, used, limit }: Account, { navigate }: DashboardActions) {
  const bar =
    limit > 0
      ? progressBar(percentOf(used, limit), "Quota used", "tw-bar")
      : html`<div class="tw-bar-empty muted">No quota loaded</div>`;
  return html`
    <div class="tw-tier-row">
      <div class="tw-tier-badge" data-tier=${tier}>
        ${tier ? html`<span class="tier-badge">${tierLabel(tier)}</span>` : nothing}
        ${bar}
        <span class="tw-tier-usage muted">${grouped(used)}/${grouped(limit)}</span>
      </div>
      <button type="button" class="back-link tw-link" data-action="open-plans" @click=${() => navigate("pricing")}>
        Plans and Pricing →
      </button>
    </div>
  `;
}

function launchTiles(
  { launchingChat, chatSilent }: DashboardState,
  { navigate, openChat }: DashboardActions,
): LaunchTile[] {
  return [
    {
      action: "launch-chat",
      icon: "🌊",
      title: `Tidewell · ${OS_NAME}`,
      detail: chatSilent ? SILENT_GATEWAY : "Chat with the local model",
      busy: launchingChat,
      open: openChat,
    },
    {
      action: "launch-terminal",
      icon: "⌨️",
      title: "Tidewell · Terminal",
      detail: "Run tw-terminal in a shell",
      open: () => navigate("terminal", { defaultShell: "tw-terminal" }),
    },
    {
      action: "launch-commands",
      icon: "🖥️",
      title: "Tidewell · Commands",
      detail: html`One-shot <code>twcli run …</code> invocations`,
      open: () => navigate("extras"),
    },
    {
      action: "launch-calendar",
      icon: "📅",
      title: "Calendar",
      detail: "Agenda, meetings, and free time",
      open: () => navigate("calendar"),
    },
  ];
}

function launchTile({ action, icon, title, detail, busy = false, open }: LaunchTile) {
  return html`
    <button type="button" class="tile tw-launch-tile" data-action=${action} aria-busy=${busy} @click=${open}>
      <span class="tw-launch-icon" aria-hidden="true">${icon}</span>
      <span class="tw-launch-title">${title}</span>
      <span class="tw-launch-sub muted">${detail}</span>
    </button>
  `;
}

function recentSection() {
  return html`
    <section class="tw-recent stack">
      <h2>Recent</h2>
      ${emptyState({ title: "No invocations yet — install a tool above to get started.", className: "tw-recent-empty" })}
    </section>
  `;
}
