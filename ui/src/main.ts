import "./theme/index.css";
import { paletteItems } from "./components/palette/items";
import { installCommandPalette } from "./components/palette/palette";
import { boot } from "./core/boot";
import { formatErrorForUser, logError } from "./core/errors";
import { installNavigation, navigate, openPage } from "./core/navigation";
import { register, registeredPages } from "./core/registry";
import { mountLogin } from "./core/session";
import { find } from "./core/view";
import * as pages from "./pages";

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

function start(): void {
  const onNeedsLogin = () => mountLogin();
  for (const page of Object.values(pages)) register(page);
  installNavigation({ root: find(document, "#root"), onNeedsLogin });
  installCommandPalette(paletteItems(registeredPages(), onNeedsLogin));
  exposeGlobals();
  void boot();
}

// Outside the application's window there is nothing to talk to, and the splash stays.
if (window.__TIDEWELL__) start();
