import { html } from "lit-html";
import { button } from "../../components/controls";
import { modalHeader, openModal } from "../../components/modal";
import { errorText } from "../../core/errors";
import { shownName } from "../../core/format";
import { LOADING, type Loadable, load } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { onValue } from "../../core/view";

export interface MemoryFile {
  name: string;
  rel_path: string;
  abs_path: string;
  size_bytes: number | null;
  modified_at: string | null;
  core: boolean;
}

interface EditorState {
  tab: "view" | "edit";
  /** What the file holds. */
  stored: Loadable<string>;
  /** What was typed, until it is saved. */
  draft?: string;
  saving: boolean;
  status: string;
}

export async function openMemoryEditor(owner: Scope, file: MemoryFile, onSaved: () => void): Promise<void> {
  const state: EditorState = { tab: "view", stored: LOADING, saving: false, status: "" };
  const mayClose = () => state.draft === undefined || confirm("Discard unsaved changes?");
  const modal = openModal(owner, {
    label: shownName(file.rel_path),
    className: "modal-wide memory-editor",
    canDismiss: mayClose,
    content: ({ close }) => html`
      ${modalHeader(shownName(file.rel_path), () => mayClose() && close(), { closeId: "editor-close" })}
      ${editorView(state, update, save)}
    `,
  });
  update({ stored: await load(modal.scope.invoke<string>("tw_read_memory_file", { path: file.abs_path })) });

  function update(changes: Partial<EditorState>): void {
    Object.assign(state, changes);
    modal.redraw();
  }

  async function save(): Promise<void> {
    const content = editedText(state);
    update({ saving: true, status: "" });
    try {
      await owner.invoke("tw_write_memory_file", { path: file.abs_path, content });
      if (state.draft === content) state.draft = undefined;
      const status = `Saved ${new Date().toLocaleTimeString()}`;
      update({ saving: false, status, stored: { status: "ready", value: content } });
      onSaved();
    } catch (error) {
      update({ saving: false, status: `Save failed: ${errorText(error)}` });
    }
  }
}

function editedText({ draft, stored }: EditorState): string {
  return draft ?? (stored.status === "ready" ? stored.value : "");
}

function shownText(stored: Loadable<string>): string {
  if (stored.status === "loading") return "Loading…";
  return stored.status === "ready" ? stored.value : `Error: ${errorText(stored.error)}`;
}

function editorView(state: EditorState, update: (changes: Partial<EditorState>) => void, save: () => void) {
  const { stored, saving, status } = state;
  const readOnly = stored.status !== "ready";
  const tabButton = (tab: EditorState["tab"], label: string) =>
    html`<button
      type="button"
      role="tab"
      class="chip tab-button"
      data-tab=${tab}
      aria-selected=${state.tab === tab}
      @click=${() => update({ tab })}
    >${label}</button>`;
  return html`
    <div class="editor-tabs row" role="tablist">${tabButton("view", "View")}${tabButton("edit", "Edit")}</div>
    <div class="tab-panel stack" data-panel="view" ?hidden=${state.tab !== "view"}>
      <pre id="editor-view" class="markdown-view code-block" tabindex="0">${shownText(stored)}</pre>
    </div>
    <div class="tab-panel stack" data-panel="edit" ?hidden=${state.tab !== "edit"}>
      <textarea
        id="editor-text"
        class="markdown-edit"
        rows="20"
        spellcheck="false"
        aria-label="File content"
        ?disabled=${readOnly}
        .value=${editedText(state)}
        @input=${onValue((draft) => update({ draft }))}
      ></textarea>
      <footer class="editor-footer row">
        <span id="editor-status" class="muted small grow" role="status">${status}</span>
        ${button(stored.status === "failed" ? "Can't save (read failed)" : "Save", save, {
          kind: "primary",
          id: "editor-save",
          disabled: readOnly,
          busy: saving && "Saving…",
        })}
      </footer>
    </div>
  `;
}
