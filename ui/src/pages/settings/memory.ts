import { html, nothing } from "lit-html";
import { emptyState, whenLoaded } from "../../components/states";
import { formatBytes, shownName } from "../../core/format";
import { LOADING, type Loadable, load } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { createView } from "../../core/view";
import { type MemoryFile, openMemoryEditor } from "./memory-editor";
import { memoryFileTime } from "./model";

export const WORKSPACE_FOLDER = "~/.vavorodo/workspace/";

export async function mountMemoryPanel(container: HTMLElement, scope: Scope): Promise<void> {
  let files: Loadable<MemoryFile[]> = LOADING;
  const redraw = createView(scope, container, () =>
    whenLoaded(files, { loading: "Loading files…", failed: "Could not list memory files" }, (list) =>
      memoryList(list, (file) => openMemoryEditor(scope, file, refresh)),
    ),
  );
  await refresh();

  async function refresh(): Promise<void> {
    files = await load(scope.invoke<MemoryFile[]>("tw_list_memory_files"));
    redraw();
  }
}

function memoryList(files: MemoryFile[], open: (file: MemoryFile) => void) {
  if (files.length === 0) {
    return emptyState({
      className: "memory-empty",
      title: "No memory files yet.",
      detail: html`They'll appear here once the workspace is populated. Click <em>Open data folder</em> below to open
        <code>${WORKSPACE_FOLDER}</code> in your file manager.`,
    });
  }
  const group = (label: string, core: boolean) => {
    const members = files.filter((file) => file.core === core);
    if (members.length === 0) return nothing;
    return html`<h3 class="memory-group-label muted">${label}</h3>${members.map((file) => memoryRow(file, open))}`;
  };
  return html`<div class="memory-list stack">${group("Core files", true)}${group("Daily notes", false)}</div>`;
}

function memoryRow(file: MemoryFile, open: (file: MemoryFile) => void) {
  // A core file is listed also while it does not exist.
  const size = file.modified_at || file.size_bytes ? file.size_bytes : null;
  const details = [shownName(file.rel_path), formatBytes(size), memoryFileTime(file.modified_at)].join(" · ");
  return html`
    <button
      type="button"
      class="memory-file"
      data-file-rel=${file.rel_path}
      data-file-abs=${file.abs_path}
      @click=${() => open(file)}
    >
      <span aria-hidden="true">📄</span>
      <span class="mono truncate">${shownName(file.name)}</span>
      <span class="muted small truncate grow">${details}</span>
      <span class="muted" aria-hidden="true">→</span>
    </button>
  `;
}
