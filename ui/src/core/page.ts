import type { Scope } from "./scope";

/** Every page, in the order in which the palette lists their items. */
export const PAGE_IDS = [
  "login",
  "dashboard",
  "dashboard-launchpad",
  "files",
  "notebook",
  "calendar",
  "settings",
  "provider-keys",
  "tasks",
  "agent-tasks",
  "workflows",
  "terminal",
  "secrets",
  "secrets-debug",
  "pricing",
  "modules",
  "marketplace",
  "extras",
] as const;

export type PageId = (typeof PAGE_IDS)[number];

/** What `navigate` can tell a page. Each page reads the keys it knows. */
export interface PageParams {
  /** Terminal: the shell to start with. */
  defaultShell?: string;
  /** Terminal: a command line sent to each shell it starts. */
  initialCommand?: string;
  /** Terminal: the overlay to open at once. */
  autoOpenOverlay?: "secrets" | "attach";
  /** Workflows: the workflow to preselect. */
  workflowHint?: string;
  /** Login: the cloud address to show. */
  endpoint?: string;
  /** Login: called with the answer of a successful sign-in. */
  onSuccess?: (result: unknown) => void;
}

export interface PageOptions extends PageParams {
  onBackToDashboard(): void;
  onNeedsLogin(): void;
}

export interface PaletteItem {
  id: string;
  label: string;
  category: "Page" | "Quick workflow" | "Action" | "Help" | "Extras";
  icon?: string;
  keywords: readonly string[];
  hint?: string;
  run(): unknown;
}

export interface Page {
  id: PageId;
  /** Defaults to the id. */
  label?: string;
  icon?: string;
  /** True unless given: the login page is shown instead while nobody is signed in. */
  requiresAuth?: boolean;
  /** True unless given. `navigate` refuses a page that is reached only in some other way. */
  navigable?: boolean;
  paletteItems?: readonly PaletteItem[];
  /** Draws the page into an empty container. `scope` closes when the page is left. */
  mount(container: HTMLElement, options: PageOptions, scope: Scope): void | Promise<void>;
}
