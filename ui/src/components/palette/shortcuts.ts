import { html } from "lit-html";
import { Scope } from "../../core/scope";
import { button } from "../controls";
import { openModal } from "../modal";

export function showShortcuts(): void {
  openModal(new Scope(), {
    label: "Keyboard shortcuts",
    overlayClassName: "shortcuts-overlay",
    content: (modal) => html`
      <h2>Keyboard shortcuts</h2>
      <table class="shortcut-table">
        <tr><td><kbd>Ctrl</kbd> + <kbd>K</kbd></td><td>Open command palette</td></tr>
        <tr><td><kbd>Esc</kbd></td><td>Close palette / modals</td></tr>
        <tr><td><kbd>↑</kbd> <kbd>↓</kbd></td><td>Move selection in palette</td></tr>
        <tr><td><kbd>Enter</kbd></td><td>Run selected command</td></tr>
      </table>
      <p class="muted small">The palette works from any page. New in rc49.</p>
      <div class="modal-actions">
        ${button("Got it", modal.close, { kind: "primary", id: "shortcuts-modal-dismiss" })}
      </div>
    `,
  });
}
