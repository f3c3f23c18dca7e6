import { html } from "lit-html";
import { live } from "lit-html/directives/live.js";
import { button } from "../../components/controls";
import { pageFrame } from "../../components/page-frame";
import { virtualList } from "../../components/virtual-list";
import { onValue } from "../../core/view";
import { lastUpdatedFirst, NOTE_LIMIT, type Note, previewOf, timeText } from "./model";

export type Draft = Pick<Note, "title" | "body">;

export interface NotebookState {
  notes: Note[];
  selected?: Note;
  /** What was typed into the selected note since it was saved. */
  draft?: Draft;
  writeFailed: boolean;
}

interface NotebookActions {
  back(): void;
  edit(draft: Draft): void;
  blur(): void;
  save(): void;
  saveAndCreate(): void;
  create(): void;
  choose(note: Note): void;
  remove(note: Note): void;
}

export const WRITE_FAILED = "Not saved: the notebook's storage is full or unavailable.";

export function notebookView(state: NotebookState, actions: NotebookActions) {
  const { notes, selected } = state;
  return pageFrame(
    {
      title: html`Notebook <small class="muted">(${notes.length}/${NOTE_LIMIT})</small>`,
      width: "wide",
      fill: true,
      className: "notebook-page",
      back: { onClick: actions.back, id: "nb-back", text: "← Dashboard" },
      actions: button("+ New note", actions.create, { kind: "primary", id: "nb-new" }),
    },
    html`
      <div class="nb-panes">
        <div id="nb-list" class="card nb-list">${noteList(state, actions)}</div>
        <div id="nb-editor" class="stack nb-editor">
          ${selected ? editor(selected, state, actions) : html`<p class="nb-hint muted">Create a note to start writing.</p>`}
        </div>
      </div>
    `,
  );
}

/** What a row takes, until it is measured. */
const NOTE_HEIGHT = 67;

function noteList({ notes, selected }: NotebookState, { choose }: NotebookActions) {
  if (notes.length === 0) {
    return html`<p class="nb-hint muted">No notes yet. Click <strong>New note</strong> to start.</p>`;
  }
  const row = (note: Note) => html`
    <button
      type="button"
      class="note-row ${note === selected ? "active" : ""}"
      data-id=${note.id}
      aria-current=${note === selected}
      @click=${() => choose(note)}
    >
      <span class="note-title truncate">${note.title || "(untitled)"}</span>
      <span class="note-preview muted small truncate">${previewOf(note)}</span>
      <span class="note-time muted small">${timeText(note.updatedAt)}</span>
    </button>
  `;
  return virtualList<Note>({
    items: lastUpdatedFirst(notes),
    key: (note) => note.id,
    estimate: () => NOTE_HEIGHT,
    label: "Notes",
    row,
  });
}

function editor(note: Note, state: NotebookState, actions: NotebookActions) {
  const { title, body } = state.draft ?? note;
  return html`
    <input
      id="nb-title"
      class="nb-title"
      placeholder="Title"
      aria-label="Title"
      .value=${live(title)}
      @input=${onValue((title) => actions.edit({ title, body }))}
      @blur=${actions.blur}
    />
    <textarea
      id="nb-body"
      class="nb-body"
      placeholder="Write a note… (Markdown)"
      aria-label="Note"
      .value=${live(body)}
      @input=${onValue((body) => actions.edit({ title, body }))}
      @blur=${actions.blur}
    ></textarea>
    <div class="row">
      <span id="nb-status" class="status-line grow" data-kind=${state.writeFailed ? "error" : "info"} role="status">
        ${statusText(note, state)}
      </span>
      ${button("Delete", () => actions.remove(note), { kind: "danger", id: "nb-delete" })}
      ${button("Save", actions.save, { id: "nb-save" })}
      ${button("Save & New", actions.saveAndCreate, { id: "nb-save-new" })}
    </div>
  `;
}

function statusText(note: Note, { draft, writeFailed }: NotebookState): string {
  if (writeFailed) return WRITE_FAILED;
  return draft ? "Unsaved changes" : `Saved ${timeText(note.updatedAt)}`;
}
