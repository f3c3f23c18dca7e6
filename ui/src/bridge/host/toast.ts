import { attach, styled } from "./elements";

const STYLE = `
  position: fixed; top: 56px; left: 12px; z-index: 2147483647; max-width: min(560px, 70vw); padding: 8px 12px;
  border-radius: 6px; background: rgba(20, 20, 24, 0.92); color: #f5f5f7;
  font: 500 11px/1.4 ui-monospace, "SF Mono", Menlo, Consolas, monospace; box-shadow: 0 4px 14px rgba(0,0,0,0.45);
  white-space: pre-wrap; word-break: break-word; pointer-events: none; opacity: 0; transition: opacity .2s ease`;

const KINDS = {
  error: { color: "#ff6b6b", shownMs: 12_000 },
  ok: { color: "#5dd49d", shownMs: 6_000 },
  info: { color: "#7eb6ff", shownMs: 6_000 },
};

let toast: HTMLElement | undefined;
let fadeTimer: number | undefined;

/** There is one toast: a new text replaces the one on show. */
export function showToast(text: string, kind: keyof typeof KINDS): void {
  toast ??= Object.assign(styled("div", STYLE), { id: "__tw-bridge-toast" });
  attach(toast);
  const { style } = toast;
  toast.textContent = text;
  style.color = KINDS[kind].color;
  style.opacity = "1";
  clearTimeout(fadeTimer);
  fadeTimer = window.setTimeout(() => style.setProperty("opacity", "0"), KINDS[kind].shownMs);
}
