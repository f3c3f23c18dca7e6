import { html } from "lit-html";
import { button, iconButton } from "../../components/controls";
import { type PageFrame, pageFrame } from "../../components/page-frame";
import { isModuleInstalled } from "../../core/modules";
import { detectOs } from "../../core/os";
import { onSubmit, onValue } from "../../core/view";
import { REPL_SHELL, shellChoices } from "./model";
import type { OverlayKey } from "./overlays";
import type { SessionStatus } from "./session";

export interface TerminalState {
  shell: string;
  status: SessionStatus;
  fullscreen: boolean;
  /** What the voice button shows while it is busy. */
  voiceGlyph?: string;
  moduleCount: number;
}

export interface TerminalActions {
  back(): void;
  toggleFullscreen(): void;
  chooseShell(shell: string): void;
  restart(): void;
  kill(): void;
  send(): void;
  openOverlay(key: OverlayKey): void;
  listen(): void;
}

export function terminalView(state: TerminalState, actions: TerminalActions) {
  const repl = state.shell === REPL_SHELL;
  return pageFrame(
    frame(state, actions),
    html`
      <div id="terminal-toolbar" class="terminal-toolbar row">
        ${shellControls(state, actions)}
        <span class="grow"></span>
        ${toolButtons(state, actions)}
      </div>
      <div id="terminal-output" class="terminal-output xterm-mount" aria-live="polite" tabindex="0" ?hidden=${repl}></div>
      <form id="terminal-input-form" class="row" ?hidden=${repl} @submit=${onSubmit(actions.send)}>
        <input
          id="terminal-input"
          class="grow mono"
          placeholder="Type a command and press Enter…"
          aria-label="Command"
          autocomplete="off"
          autocapitalize="off"
          spellcheck="false"
        />
        <button class="primary-button">Send</button>
      </form>
      <div id="prose-repl" class="prose-repl stack" ?hidden=${!repl}></div>
      <p id="terminal-footer-shells" class="muted small" ?hidden=${repl}>
        xterm.js terminal emulator — full PTY rendering, scrollback, colors. This is an UNSANDBOXED shell — anything you
        type here runs as your user.
      </p>
      <p id="terminal-footer-prose" class="muted small" ?hidden=${!repl}>
        Workflow REPL — pick a workflow, give it a goal, and watch your team work. Each run uses your local Nimbra
        models; no API charges.
      </p>
    `,
  );
}

function frame({ status, fullscreen }: TerminalState, { back, toggleFullscreen }: TerminalActions): PageFrame {
  return {
    title: html`Tidewell <small class="muted">Terminal</small>`,
    width: "full",
    fill: true,
    className: `terminal-page ${fullscreen ? "terminal-fullscreen-mode dark-scheme" : ""}`,
    back: { onClick: back, id: "terminal-back", label: "Back to Dashboard", title: "Back to Dashboard" },
    actions: html`
      <span
        id="terminal-status"
        class="badge state-pill terminal-status truncate"
        role="status"
        title=${status.text}
        data-state=${status.state}
      >${status.text}</span>
      ${iconButton(FOUR_CORNERS, "Toggle larger terminal area", toggleFullscreen, {
        id: "terminal-fullscreen",
        className: fullscreen ? "is-fullscreen" : "",
      })}
    `,
  };
}

// Drawn, because few Linux fonts have the character for it.
const FOUR_CORNERS = html`
  <svg width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="currentColor" stroke-width="1.5" aria-hidden="true">
    <path d="M1 5V1h4M9 1h4v4M13 9v4H9M5 13H1V9" />
  </svg>
`;

function shellControls({ shell }: TerminalState, { chooseShell, restart, kill }: TerminalActions) {
  const className = shell === REPL_SHELL ? "hidden" : "";
  const options = shellChoices(detectOs()).map(
    ([value, label]) => html`<option value=${value} ?selected=${value === shell}>${label}</option>`,
  );
  return html`
    <label class="muted" for="terminal-shell-select">Shell:</label>
    <select id="terminal-shell-select" @change=${onValue(chooseShell)}>${options}</select>
    ${button("Restart", restart, { id: "terminal-restart", className })}
    ${button("Kill session", kill, { id: "terminal-kill", className, title: "Forcefully end the running shell" })}
  `;
}

function toolButtons({ voiceGlyph, moduleCount }: TerminalState, { openOverlay, listen }: TerminalActions) {
  return html`
    ${iconButton("📎", "Open attach zone", () => openOverlay("attach"), {
      id: "terminal-attach-btn",
      title: "Drop files to attach to your next chat message",
    })}
    ${iconButton("🔑", "Open secrets vault", () => openOverlay("secrets"), {
      id: "terminal-secrets-btn",
      title: "Manage secrets vault (rc53.6 — Once / PerSession / Vault)",
    })}
    <button
      type="button"
      id="terminal-voice-btn"
      class="icon-link"
      title="Voice input (requires Voice for Tidewell module)"
      aria-label="Voice input"
      data-module-voice-installed=${isModuleInstalled("voice")}
      ?disabled=${voiceGlyph !== undefined}
      @click=${listen}
    >${voiceGlyph ?? "🎙"}</button>
    <button
      type="button"
      id="terminal-modules-btn"
      class="icon-link"
      title="Open installed modules"
      aria-label="Open installed modules"
      aria-haspopup="menu"
    >🧩<span id="terminal-modules-count" class="toolbar-btn-count" ?hidden=${moduleCount === 0}>${moduleCount}</span></button>
  `;
}
