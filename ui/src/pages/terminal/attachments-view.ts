import { html } from "lit-html";
import { live } from "lit-html/directives/live.js";
import { button } from "../../components/controls";
import { virtualList } from "../../components/virtual-list";
import { formatBytes, shownName } from "../../core/format";
import { onValue } from "../../core/view";
import { fileKindIcon } from "./model";

export interface Attachment {
  id: string;
  staged_path: string;
  original_name: string;
  size: number;
}

export interface AttachmentsState {
  queue: Attachment[];
  note: { text: string };
  dragDepth: number;
  sending: boolean;
  status: string;
  statusKind: "info" | "error";
}

interface AttachmentsActions {
  drag(step: 1 | -1): void;
  drop(files: File[]): void;
  remove(id: string): void;
  clear(): void;
  send(): void;
}

export function attachmentsView(state: AttachmentsState, actions: AttachmentsActions) {
  const { queue, dragDepth, status, statusKind } = state;
  const offerCopy = ({ dataTransfer }: DragEvent) => {
    if (dataTransfer) dataTransfer.dropEffect = "copy";
  };
  return html`
    <div
      id="attach-zone"
      class="attach-zone stack ${dragDepth > 0 ? "attach-zone-hot" : ""}"
      tabindex="0"
      role="group"
      aria-label="Drop files here to attach them to your next chat message"
      @dragenter=${() => actions.drag(1)}
      @dragleave=${() => actions.drag(-1)}
      @dragover=${offerCopy}
      @drop=${(event: DragEvent) => actions.drop([...(event.dataTransfer?.files ?? [])])}
    >
      <div id="attach-zone-empty" class="attach-zone-empty stack" ?hidden=${queue.length > 0}>
        <span class="empty-state-icon" aria-hidden="true">📎</span>
        <span><strong>Drop files here</strong> to attach them to your next chat message.</span>
        <span class="muted small">Up to 100 MB per file. PDFs, images, code, documents — anything you can drag.</span>
      </div>
      <div id="attach-queue" ?hidden=${queue.length === 0}>${virtualList<Attachment>({
        items: queue,
        key: (item) => item.id,
        estimate: () => ITEM_HEIGHT,
        label: "Attachments",
        row: (item) => queueRow(item, actions),
      })}</div>
      ${sendRow(state, actions)}
      ${HELP}
      <div id="attach-status" class="status-line" data-kind=${statusKind} role="status">${status}</div>
    </div>
  `;
}

/** What a row takes, until it is measured. */
const ITEM_HEIGHT = 37;

function queueRow({ id, staged_path, original_name, size }: Attachment, { remove }: AttachmentsActions) {
  return html`
    <div class="attach-item" data-id=${id}>
      <span class="attach-item-icon" aria-hidden="true">${fileKindIcon(original_name)}</span>
      <span class="attach-item-name truncate grow" title=${shownName(staged_path)}>${shownName(original_name)}</span>
      <span class="attach-item-size muted small">${formatBytes(size)}</span>
      ${button("Remove", () => remove(id), { kind: "link", className: "attach-item-remove" })}
    </div>
  `;
}

function sendRow({ queue, note, sending }: AttachmentsState, { send, clear }: AttachmentsActions) {
  return html`
    <div id="attach-actions" class="row" ?hidden=${queue.length === 0}>
      <input
        id="attach-message"
        class="grow"
        placeholder="Optional: a note for the model (e.g. 'summarize this')"
        aria-label="Note for the model"
        .value=${live(note.text)}
        @input=${onValue((text) => Object.assign(note, { text }))}
      />
      ${button("Send to chat →", send, { kind: "primary", id: "attach-send", disabled: sending })}
      ${button("Clear queue", clear, { id: "attach-clear", disabled: sending })}
    </div>
  `;
}

const HELP = html`
  <details id="attach-zone-help" class="attach-zone-help muted small">
    <summary>How does this work?</summary>
    <ol>
      <li>Drop one or more files above. They copy into TW's workspace.</li>
      <li>Click <strong>Send to chat</strong>. The VavoRodo chat window opens and the file paths land in your clipboard.</li>
      <li>
        Click into the chat input and press <strong>Ctrl+V</strong>. The model sees the file paths and reads them with its
        file tool.
      </li>
    </ol>
    <p>TW can't paste directly into the chat window, so the clipboard is the bridge. One keystroke after each Send.</p>
  </details>
`;
