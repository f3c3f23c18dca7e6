// The terminal widget. It is large, so the page loads this file only when it is opened.

import { FitAddon } from "@xterm/addon-fit";
import { type ITerminalOptions, Terminal } from "@xterm/xterm";
import { detectOs } from "../../core/os";
import type { Scope } from "../../core/scope";
import { linksAround } from "./links";

const OPTIONS: ITerminalOptions = {
  fontFamily: 'ui-monospace, SFMono-Regular, "SF Mono", Menlo, Consolas, "Liberation Mono", monospace',
  fontSize: 13,
  lineHeight: 1.2,
  cursorBlink: true,
  cursorStyle: "block",
  scrollback: 10000,
  disableStdin: true,
  // There is no pseudo-terminal to turn a line feed into a new line, and only Windows programs write both.
  convertEol: detectOs() !== "windows",
  theme: {
    background: "#0b1020",
    foreground: "#e5e7eb",
    cursor: "#22c55e",
    cursorAccent: "#0b1020",
    selectionBackground: "rgba(34,197,94,0.30)",
    black: "#0b1020",
    red: "#ef4444",
    green: "#22c55e",
    yellow: "#eab308",
    blue: "#3b82f6",
    magenta: "#a855f7",
    cyan: "#06b6d4",
    white: "#e5e7eb",
    brightBlack: "#475569",
    brightRed: "#f87171",
    brightGreen: "#4ade80",
    brightYellow: "#facc15",
    brightBlue: "#60a5fa",
    brightMagenta: "#c084fc",
    brightCyan: "#22d3ee",
    brightWhite: "#f8fafc",
  },
};

const paint = (code: number) => (text: string) => `\x1b[${code}m${text}\x1b[0m`;
const yellow = paint(33);
const cyan = paint(36);
const grey = paint(90);

/** Shows output only: what the user types goes into the page's own input. */
export class Screen {
  readonly #terminal = new Terminal(OPTIONS);

  constructor(area: HTMLElement, scope: Scope) {
    const fitting = new FitAddon();
    this.#terminal.loadAddon(fitting);
    this.#terminal.registerLinkProvider({ provideLinks: (row, take) => take(linksAround(this.#terminal, row)) });
    // Leaves every key to the page, so that Tab moves on and Control+C copies the selection.
    this.#terminal.attachCustomKeyEventHandler(() => false);
    this.#terminal.open(area);
    scope.onClose(() => this.#terminal.dispose());

    const observer = new ResizeObserver(() => area.clientWidth > 0 && fitting.fit());
    observer.observe(area);
    scope.onClose(() => observer.disconnect());
  }

  /** Resolves once the text has been taken in, so that a caller can keep a flood from piling up. */
  write(text: string): Promise<void> {
    return new Promise((resolve) => this.#terminal.write(text, resolve));
  }

  systemLine(text: string): void {
    this.#terminal.write(`\r\n${yellow("[")}${grey(text)}${yellow("]")}\r\n`);
  }

  echo(command: string): void {
    this.#terminal.write(`\r\n${cyan(`> ${command}`)}\r\n`);
  }
}
