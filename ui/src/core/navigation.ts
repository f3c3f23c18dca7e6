// Decides what the root element shows.

import { html, render } from "lit-html";
import { fatalScreen } from "../components/fatal";
import { emptyState } from "../components/states";
import { errorText } from "./errors";
import type { PageId, PageParams } from "./page";
import { findPage, isSignedIn, mountPage, refuseWithoutSignIn, unmountCurrent } from "./registry";
import { replaceRootContent } from "./view";

interface Navigation {
  root: HTMLElement;
  onNeedsLogin(): void;
  /** Registers the pages that the first script leaves out. */
  loadPages(): Promise<void>;
}

let installed: Navigation | undefined;
let loading: Promise<void> | undefined;
let pagesLoaded = false;
// Only the latest request is shown, also when an earlier one waits for the pages.
let requests = 0;

export function installNavigation(navigation: Navigation): void {
  installed = navigation;
  loading = undefined;
  pagesLoaded = false;
}

/** Registers the pages that are not there yet, once; after a failure the next call tries again. */
export function loadPages(): Promise<void> {
  if (!installed) return Promise.reject(new Error("navigation is not installed"));
  loading ??= installed.loadPages().then(
    () => {
      pagesLoaded = true;
    },
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}

/** Shows a page, and tells whether it is now mounted or on its way. */
export function navigate(id: PageId, params: PageParams = {}): boolean {
  return show(id, params, true);
}

/** As `navigate`, but also for the pages that it refuses. */
export function openPage(id: PageId, params: PageParams = {}): boolean {
  return show(id, params, false);
}

function show(id: PageId, params: PageParams, navigableOnly: boolean): boolean {
  if (!installed) {
    console.error("[navigation] not installed; call installNavigation first");
    return false;
  }
  const request = ++requests;
  const page = findPage(id);
  if (!page && !pagesLoaded) {
    // Every page that comes later needs a sign-in, so without one none is loaded.
    if (!isSignedIn()) return refuseWithoutSignIn(id, installed);
    loadPages().then(
      () => request === requests && show(id, params, navigableOnly),
      (error: unknown) => request === requests && showLoadFailure(() => show(id, params, navigableOnly), error),
    );
    return true;
  }
  if (navigableOnly && page?.navigable === false) {
    console.error(`[navigation] no builder for page '${id}'`);
    return false;
  }
  const { root, onNeedsLogin } = installed;
  return mountPage(id, root, { ...params, onNeedsLogin, onBackToDashboard: () => navigate("dashboard") });
}

function showLoadFailure(retry: () => void, error: unknown): void {
  console.error("[navigation] could not load the pages:", error);
  replaceRoot(html`
    <div class="page-host" role="alert">
      ${emptyState({
        icon: "⚠️",
        title: "This page could not be loaded.",
        detail: errorText(error),
        action: html`<button class="primary-button" @click=${retry}>Try again</button>`,
      })}
    </div>
  `);
}

/** Leaves the current page for the screen that asks for a restart. */
export function showFatal(message: string): void {
  replaceRoot(fatalScreen(message));
}

function replaceRoot(content: unknown): void {
  unmountCurrent();
  const screen = document.createDocumentFragment();
  render(content, screen);
  if (installed) replaceRootContent(installed.root, screen);
}
