import "./theme/index.css";
import { boot } from "./core/boot";
import { formatErrorForUser, logError } from "./core/errors";
import { installNavigation, loadPages, navigate, openPage } from "./core/navigation";
import { takeNotices } from "./core/notices";
import { register } from "./core/registry";
import { mountLogin } from "./core/session";
import { find } from "./core/view";
import { loginPage } from "./pages/login/page";
import { tellOfNewPairings } from "./pages/settings/pairing/notice";

declare global {
  interface Window {
    TW?: object;
  }
}

/** For the web inspector and the end-to-end tests. */
function exposeGlobals(): void {
  Object.assign(window, {
    __tw_mountLogin: mountLogin,
    __tw_navigate: navigate,
    __tw_openSecretsDebug: () => openPage("secrets-debug"),
    TW: Object.assign(window.TW ?? {}, { logError, formatErrorForUser }),
  });
}

// Only the login page comes with the first script. The other pages and the palette follow once the first page is on
// the screen, or sooner when a page is asked for.
function start(): void {
  const onNeedsLogin = () => mountLogin();
  register(loginPage);
  installNavigation({
    root: find(document, "#root"),
    onNeedsLogin,
    loadPages: async () => (await import("./pages/later")).registerPages(onNeedsLogin),
  });
  exposeGlobals();
  tellOfNewPairings();
  void boot().then(afterNextPaint(preloadPages));
  // After `boot` has said what it shows of them.
  takeNotices();
}

function afterNextPaint(then: () => void): () => void {
  return () => requestAnimationFrame(() => setTimeout(then));
}

// A failure here is shown when the user asks for a page, which loads them again.
function preloadPages(): void {
  loadPages().catch((error) => console.warn("[pages] could not load the pages yet:", error));
}

// Outside the application's window there is nothing to talk to, and the splash stays.
if (window.__TIDEWELL__) start();
