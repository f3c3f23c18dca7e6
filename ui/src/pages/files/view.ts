import { html, nothing } from "lit-html";
import { button } from "../../components/controls";
import { pageFrame } from "../../components/page-frame";
import { errorBox } from "../../components/states";
import { virtualList } from "../../components/virtual-list";
import { errorText } from "../../core/errors";
import { formatBytes, shownName } from "../../core/format";
import type { Loaded } from "../../core/loadable";
import { parentPath } from "../../core/paths";
import type { Entry, Listing } from "./model";
import { ADD_TO_CHAT_TITLE, type Preview, type PreviewActions, previewView } from "./preview";

export interface FilesState {
  /** Absent while they load. */
  roots?: string[];
  folder?: string;
  listing?: Loaded<Listing>;
  /** The listed folder's entries, each part as soon as it has arrived. */
  entries: (Entry | undefined)[];
  preview?: Preview;
  status: string;
  statusKind: "info" | "error";
}

export interface FilesActions extends PreviewActions {
  back(): void;
  openFolder(path: string): void;
  preview(path: string): void;
  /** The entries from `first` to `last` are in view. */
  showEntries(first: number, last: number): void;
}

/** What a row takes, until it is measured. */
const ENTRY_HEIGHT = 35;
const ENTRY_ICONS = { dir: "📁", file: "📄", other: "❔" };

export function filesView(state: FilesState, actions: FilesActions) {
  const folder = state.folder ?? (state.roots ? "" : "Loading allowed roots…");
  return pageFrame(
    {
      title: "Files",
      subtitle: html`<span id="files-path" class="files-path mono truncate" title="Current directory">${shownName(folder)}</span>`,
      width: "full",
      fill: true,
      className: "files-page",
      classes: { header: "files-header" },
      back: { onClick: actions.back, id: "files-back", text: "← Dashboard" },
    },
    html`
      <div id="files-roots" class="files-roots row">${rootChips(state, actions)}</div>
      <div class="files-body">
        <div id="files-list" class="card files-pane">${listView(state, actions)}</div>
        <div id="files-preview" class="card files-pane">${previewView(state.preview, actions)}</div>
      </div>
      <div id="files-status" class="status-line" data-kind=${state.statusKind} role="status">${state.status}</div>
    `,
  );
}

function rootChips({ roots, folder }: FilesState, { openFolder }: FilesActions) {
  if (roots?.length === 0) return html`<span class="muted">No folders to browse.</span>`;
  return roots?.map(
    (root) =>
      html`<button
        type="button"
        class="chip root-chip truncate"
        data-path=${root}
        aria-pressed=${folder?.startsWith(root) ?? false}
        @click=${() => openFolder(root)}
      >${shownName(root)}</button>`,
  );
}

function listView({ listing, entries, preview }: FilesState, actions: FilesActions) {
  if (!listing) return html`<p class="files-hint muted">Pick a folder above to start browsing.</p>`;
  if (listing.status === "failed") return errorBox(errorText(listing.error));

  const { path } = listing.value;
  const parent = parentPath(path);
  const up = html`
    <div class="entry entry-up" data-path=${parent}>${entryButton("↩", "..", "", () => actions.openFolder(parent))}</div>
  `;
  return html`
    ${parent && parent !== path ? up : nothing}
    ${virtualList<Entry | undefined>({
      items: entries,
      key: (entry, index) => entry?.path ?? `#${index}`,
      estimate: () => ENTRY_HEIGHT,
      label: "Folder contents",
      onRange: actions.showEntries,
      row: (entry) => (entry ? entryRow(entry, entry.path === preview?.path, actions) : PENDING_ROW),
    })}
    ${entries.length === 0 ? html`<p class="files-hint muted">(empty directory)</p>` : nothing}
  `;
}

const PENDING_ROW = html`<div class="entry" aria-busy="true"><span class="entry-open muted">…</span></div>`;

function entryRow({ name, path, kind, size }: Entry, selected: boolean, actions: FilesActions) {
  const open = () => (kind === "dir" ? actions.openFolder(path) : actions.preview(path));
  const add = () => actions.addToChat(path, "files-page");
  const addButton = button("Add to Chat", add, { kind: "link", className: "entry-add", title: ADD_TO_CHAT_TITLE });
  return html`
    <div class="entry ${selected ? "selected" : ""}" data-path=${path} data-kind=${kind}>
      ${entryButton(ENTRY_ICONS[kind], name, kind === "file" ? formatBytes(size) : "", open)}
      ${kind === "file" ? addButton : nothing}
    </div>
  `;
}

function entryButton(icon: string, name: string, size: string, open: () => void) {
  return html`
    <button type="button" class="entry-open" title=${shownName(name)} @click=${open}>
      <span class="entry-icon" aria-hidden="true">${icon}</span>
      <span class="entry-name truncate grow">${shownName(name)}</span>
      <span class="entry-size muted small">${size}</span>
    </button>
  `;
}
