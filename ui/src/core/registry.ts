// Holds the pages and mounts one at a time.

import { reapplyUiHooks } from "./modules";
import { PAGE_IDS, type Page, type PageId, type PageOptions } from "./page";
import { Scope } from "./scope";
import { replaceRootContent } from "./view";

const pages = new Map<PageId, Page>();
let current: Scope | undefined;
let signedIn = false;

/** Replaces an earlier page of the same id. Throws for a page without an id or a `mount`, which no type stops. */
export function register(page: Page): void {
  const { id, mount } = page as { id: unknown; mount: unknown };
  if (typeof id !== "string" || id === "") throw new Error("page_registry.register: id must be a non-empty string");
  if (typeof mount !== "function") throw new Error(`page_registry.register('${id}'): def.mount must be a function`);
  pages.set(page.id, page);
}

export function findPage(id: PageId): Page | undefined {
  return pages.get(id);
}

export function registeredPages(): Page[] {
  return PAGE_IDS.flatMap((id) => pages.get(id) ?? []);
}

export function setSignedIn(flag: boolean): void {
  signedIn = flag;
}

export function isSignedIn(): boolean {
  return signedIn;
}

export function unmountCurrent(): void {
  const leaving = current;
  current = undefined;
  leaving?.close();
}

/**
 * Replaces the current page, also by itself: a page mounted again is left first, so that its timers and listeners end.
 * False when the page is not there, was refused or its `mount` threw.
 */
export function mountPage(id: PageId, root: HTMLElement, options: PageOptions): boolean {
  const page = pages.get(id);
  if (!page) {
    console.error(`[page_registry] no page registered for id '${id}'`);
    return false;
  }
  if ((page.requiresAuth ?? true) && !signedIn) return refuseWithoutSignIn(id, options);

  unmountCurrent();
  // Current before it runs, because a page may navigate away while it mounts.
  const scope = new Scope();
  current = scope;
  const report = (error: unknown) => console.error(`[page_registry] mount('${id}') threw:`, error);
  try {
    page.mount(freshContainer(root, page), options, scope)?.catch(report);
  } catch (error) {
    report(error);
    scope.close();
    return false;
  }
  reapplyUiHooks();
  return true;
}

/** Leads to the login page in place of the page `id`, which needs a sign-in, and leaves the current page alone. */
export function refuseWithoutSignIn(id: PageId, { onNeedsLogin }: Pick<PageOptions, "onNeedsLogin">): false {
  console.warn(`[page_registry] auth gate: blocking mount('${id}') — bouncing to login`);
  try {
    onNeedsLogin();
  } catch (error) {
    console.error(`[page_registry] onNeedsLogin threw for '${id}':`, error);
  }
  return false;
}

// With a container of its own, a page inherits nothing from the one before and cannot draw over the one after.
function freshContainer(root: HTMLElement, page: Page): HTMLElement {
  const container = document.createElement("div");
  container.className = "page-host";
  container.dataset.page = page.id;
  root.setAttribute("aria-label", page.label ?? page.id);
  replaceRootContent(root, container);
  window.scrollTo(0, 0);
  return container;
}
