import { attachModulesMenu } from "../../components/modules/menu";
import { listMenuModules } from "../../components/modules/menu-items";
import { navigate } from "../../core/navigation";
import { detectOs } from "../../core/os";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { localStore } from "../../core/storage";
import { createView, find } from "../../core/view";
import { initialShell, TUI_SHELL } from "./model";
import {
  type OverlayKey,
  openAttachOverlay,
  openSecretsOverlay,
  returnToRequestingPage,
  takeOverlayRequest,
} from "./overlays";
import { mountRepl } from "./repl";
import { ShellSession, STARTING } from "./session";
import { type TerminalActions, type TerminalState, terminalView } from "./view";
import { dictate } from "./voice";
import "./style.css";

export const terminalPage: Page = {
  id: "terminal",
  label: "Terminal",
  icon: "💻",
  paletteItems: [
    {
      id: "page.terminal.local",
      label: "Local Terminal",
      category: "Page",
      icon: "💻",
      keywords: ["cmd", "bash", "shell", "command line"],
      run: () => navigate("terminal"),
    },
    {
      id: "page.terminal.vavorodo",
      label: "Tidewell · TUI",
      category: "Page",
      icon: "⌨️",
      keywords: ["terminal", "tui", "vavorodo"],
      run: () => navigate("terminal", { defaultShell: TUI_SHELL }),
    },
  ],
  mount,
};

const STORED_SHELL = "tw.terminal.shell";
const STORED_FULLSCREEN = "tw.terminal.fullscreen";
const MODULE_EVENTS = ["tw:module-installed", "tw:module-uninstalled"];

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const { Screen } = await scope.guard(import("./screen"));
  const state: TerminalState = {
    shell: initialShell(detectOs(), options.defaultShell, localStore.read(STORED_SHELL)),
    status: STARTING,
    fullscreen: localStore.read(STORED_FULLSCREEN) === "1",
    moduleCount: 0,
  };
  const actions: TerminalActions = {
    back: options.onBackToDashboard,
    restart: () => session.start(state.shell),
    kill: () => session.kill(),
    toggleFullscreen,
    chooseShell,
    send,
    openOverlay,
    listen,
  };
  const redraw = createView(scope, container, () => terminalView(state, actions));
  const input = find<HTMLInputElement>(container, "#terminal-input");
  const screen = new Screen(find(container, "#terminal-output"), scope);
  const session = new ShellSession(scope, screen, (status) => update({ status }), options.initialCommand);
  const cancelWorkflow = mountRepl(find(container, "#prose-repl"), scope);
  const note = { text: "" };

  attachModulesMenu(scope, find(container, "#terminal-modules-btn"), { surface: "terminal" });
  followModuleCount(scope, (moduleCount) => update({ moduleCount }));
  input.focus({ preventScroll: true });
  const requested = takeOverlayRequest(options);
  // Leaving the page closes the overlay too, and the window then goes where the user chose instead.
  if (requested) openOverlay(requested).onClose(() => scope.closed || returnToRequestingPage());
  await session.start(state.shell);

  function update(changes: Partial<TerminalState>): void {
    Object.assign(state, changes);
    redraw();
  }

  function toggleFullscreen(): void {
    update({ fullscreen: !state.fullscreen });
    localStore.write(STORED_FULLSCREEN, state.fullscreen ? "1" : "0");
  }

  function chooseShell(shell: string): void {
    localStore.write(STORED_SHELL, shell);
    cancelWorkflow();
    update({ shell });
    void session.start(shell);
  }

  function send(): void {
    if (input.value !== "" && session.send(input.value)) input.value = "";
  }

  /** Returns the overlay's scope. */
  function openOverlay(key: OverlayKey): Scope {
    const overlay = key === "secrets" ? openSecretsOverlay(scope, options) : openAttachOverlay(scope, note);
    session.paused = true;
    overlay.scope.onClose(() => {
      session.paused = false;
    });
    return overlay.scope;
  }

  function listen(): void {
    if (scope.closed || state.voiceGlyph) return;
    const onText = (text: string) => {
      input.value = text;
      input.focus();
    };
    void dictate({ onBusy: (voiceGlyph) => update({ voiceGlyph }), onText, retry: listen });
  }
}

function followModuleCount(scope: Scope, onCount: (count: number) => void): void {
  const latest = scope.latest();
  const refresh = async () => onCount((await latest(listMenuModules())).length);
  for (const event of MODULE_EVENTS) scope.on(window, event, refresh);
  void refresh();
}
