// Decides what the root element shows.

import { render } from "lit-html";
import { fatalScreen } from "../components/fatal";
import type { PageId, PageParams } from "./page";
import { findPage, mountPage, unmountCurrent } from "./registry";

interface Navigation {
  root: HTMLElement;
  onNeedsLogin(): void;
}

let installed: Navigation | undefined;

export function installNavigation(navigation: Navigation): void {
  installed = navigation;
}

/** Shows a page, and tells whether it is now mounted. */
export function navigate(id: PageId, params: PageParams = {}): boolean {
  if (findPage(id)?.navigable === false) {
    console.error(`[navigation] no builder for page '${id}'`);
    return false;
  }
  return openPage(id, params);
}

/** As `navigate`, but also for the pages that it refuses. */
export function openPage(id: PageId, params: PageParams = {}): boolean {
  if (!installed) {
    console.error("[navigation] not installed; call installNavigation first");
    return false;
  }
  const { root, onNeedsLogin } = installed;
  return mountPage(id, root, { ...params, onNeedsLogin, onBackToDashboard: () => navigate("dashboard") });
}

/** Leaves the current page for the screen that asks for a restart. */
export function showFatal(message: string): void {
  unmountCurrent();
  const screen = document.createDocumentFragment();
  render(fatalScreen(message), screen);
  installed?.root.replaceChildren(screen);
}
