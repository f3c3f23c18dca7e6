// The panel under a tool's form, and what can be done with a result.

import { html, nothing } from "lit-html";
import { errorText } from "../../core/errors";
import { navigate } from "../../core/navigation";
import { mountLogin } from "../../core/session";
import { writeClipboardText } from "../../core/shell";
import { button } from "../controls";
import { toast } from "../toast";
import type { Variant } from "./fields";
import { clientSideMessage, formatModuleError, outputText } from "./outcome";

export type Run = { status: "running" } | { status: "ready"; value: unknown } | { status: "failed"; error: unknown };

export function resultPanel(run: Run | undefined, variant: Variant, close: () => void) {
  if (!run) return nothing;
  if (run.status === "running") return panel("", "Running…");
  if (run.status === "failed") return errorPanel(run.error, variant);

  const text = outputText(run.value);
  const output = panel("", html`<pre>${text || "(no output)"}</pre>`);
  if (variant === "dashboard") return output;
  return clientSideMessage(run.value) ? clientSidePanel(text, close) : [output, resultActions(text, close)];
}

/** Appends the text to this document's chat input or, failing that, copies it. Tells whether either worked. */
async function sendTextToChat(text: string): Promise<boolean> {
  if (!text) return false;
  const input =
    document.querySelector<HTMLTextAreaElement>("#dashboard-chat-input") ??
    document.querySelector<HTMLTextAreaElement>("textarea[name='message']:not(.tw-modal *)");
  if (input) {
    const typed = input.value;
    input.value = (typed === "" || typed.endsWith("\n") ? typed : `${typed.trimEnd()}\n`) + text;
    input.focus();
    toast("Added to chat input", { kind: "success" });
    return true;
  }
  try {
    await writeClipboardText(text);
    toast("Copied to clipboard — Ctrl+V into chat");
    return true;
  } catch (error) {
    toast(`Failed to copy: ${errorText(error)}`, { kind: "error" });
    return false;
  }
}

function panel(className: string, content: unknown) {
  return html`<div class="tw-modal-result ${className}" role="status">${content}</div>`;
}

function errorPanel(error: unknown, variant: Variant) {
  const inMenu = variant === "menu";
  const actions = inMenu ? {} : { signIn: { label: "Sign in", callback: () => mountLogin() } };
  const { headline, detail, serverDetail, raw, action } = formatModuleError(error, { actions });
  const addsSomething = (text: string | null) => text && text !== headline;
  const details = inMenu ? raw : detail;
  return panel("tw-modal-result-error", [
    html`<strong>${headline}</strong>`,
    inMenu && addsSomething(serverDetail)
      ? html`<p class="tw-modal-result-error-detail-line">${serverDetail}</p>`
      : nothing,
    addsSomething(details)
      ? html`<details class="tw-modal-result-detail"><summary>Show details</summary><pre>${details}</pre></details>`
      : nothing,
    action?.callback
      ? button(action.label, action.callback, { kind: "link", className: "back-link tw-link tw-modal-action" })
      : nothing,
  ]);
}

function clientSidePanel(message: string, close: () => void) {
  const open = () => {
    close();
    openLaunchpad();
  };
  return panel(
    "tw-modal-result-client-side",
    html`
      <h3>🖥  Runs locally on this machine</h3>
      <p>${message}</p>
      <div class="modal-actions">${button("Open in launchpad →", open, { kind: "primary" })}${button("Close", close)}</div>
    `,
  );
}

function openLaunchpad(): void {
  try {
    if (!navigate("dashboard-launchpad")) toast("Could not open the launchpad from this page.");
  } catch (error) {
    toast(`Could not open launchpad: ${errorText(error)}`, { kind: "error" });
  }
}

function resultActions(text: string, close: () => void) {
  const send = async () => {
    if (await sendTextToChat(text)) close();
  };
  const copy = () =>
    writeClipboardText(text).then(
      () => toast("Copied to clipboard", { kind: "success" }),
      (error) => toast(`Copy failed: ${errorText(error)}`, { kind: "error" }),
    );
  return html`
    <div class="tw-modal-result-actions modal-actions">
      ${button("📤 Send to Chat", send, { kind: "primary" })}${button("📋 Copy", copy)}${button("✕ Close", close)}
    </div>
  `;
}
