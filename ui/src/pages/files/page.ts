import { errorText } from "../../core/errors";
import { shownName } from "../../core/format";
import { LOADING, load } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import { displayPath } from "../../core/paths";
import type { Scope } from "../../core/scope";
import { writeClipboardText } from "../../core/shell";
import { createView, find } from "../../core/view";
import {
  type Content,
  type ImageFile,
  LISTING_PART,
  type Listing,
  looksBinary,
  previewKind,
  TEXT_PREVIEW_LIMIT,
  type TextFile,
} from "./model";
import { type FilesActions, type FilesState, filesView } from "./view";
import "./style.css";

const NO_ROOTS = "There is nothing to browse yet: none of Documents, Desktop, Downloads and the TW workspace exists.";

export const filesPage: Page = {
  id: "files",
  label: "Files",
  icon: "📁",
  paletteItems: [
    {
      id: "page.files",
      label: "Files",
      category: "Page",
      icon: "📁",
      keywords: ["browse", "open", "folders"],
      run: () => navigate("files"),
    },
  ],
  mount,
};

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: FilesState = { entries: [], status: "", statusKind: "info" };
  const actions: FilesActions = {
    back: options.onBackToDashboard,
    openFolder,
    preview,
    showEntries,
    openExternally,
    addToChat,
  };
  const redraw = createView(scope, container, () => filesView(state, actions));
  let busy = false;
  /** The parts of the listed folder that have been asked for. */
  const asked = new Set<number>();

  const roots = await load(scope.invoke<string[]>("tw_ui_list_allowed_roots"));
  if (roots.status === "failed") return report(`Error: ${errorText(roots.error)}`, "error");
  // A folder may be listed once for each kind of separator.
  state.roots = roots.value.filter((root, at, all) => all.map(displayPath).indexOf(displayPath(root)) === at);
  // Only the roots that exist are given, and a new user may have none of them yet.
  if (state.roots[0]) await openFolder(state.roots[0]);
  else report(NO_ROOTS);

  function report(status: string, statusKind: FilesState["statusKind"] = "info"): void {
    Object.assign(state, { status, statusKind });
    redraw();
  }

  async function openFolder(path: string): Promise<void> {
    if (busy) return;
    busy = true;
    state.preview = undefined;
    report(`Loading ${shownName(path)}…`);
    state.listing = await load(scope.invoke<Listing>("tw_ui_list_dir", { path, offset: 0, limit: LISTING_PART }));
    state.folder = state.listing.status === "ready" ? state.listing.value.path : path;
    state.entries = [];
    asked.clear();
    if (state.listing.status === "ready") {
      state.entries = Array.from({ length: state.listing.value.total });
      asked.add(0);
      place(state.listing.value);
    }
    busy = false;
    if (state.listing.status === "failed") report(`Error: ${errorText(state.listing.error)}`, "error");
    else report("");
    find(container, "#files-list").scrollTop = 0;
  }

  function place({ entries, offset }: Listing): void {
    entries.forEach((entry, index) => {
      state.entries[offset + index] = entry;
    });
  }

  function showEntries(first: number, last: number): void {
    for (let part = Math.floor(first / LISTING_PART); part <= Math.floor(last / LISTING_PART); part++) {
      if (!asked.has(part)) void listPart(part);
    }
  }

  async function listPart(part: number): Promise<void> {
    const { folder, entries } = state;
    asked.add(part);
    try {
      const offset = part * LISTING_PART;
      const listing = await scope.invoke<Listing>("tw_ui_list_dir", { path: folder, offset, limit: LISTING_PART });
      // Dropped when another folder, or the same one anew, has been listed meanwhile.
      if (state.entries !== entries) return;
      place(listing);
      redraw();
    } catch (error) {
      asked.delete(part);
      report(`Error: ${errorText(error)}`, "error");
    }
  }

  async function preview(path: string): Promise<void> {
    if (busy) return;
    busy = true;
    state.preview = { path, content: LOADING };
    report(`Reading ${shownName(path)}…`);
    const content = await load(readContent(path, scope));
    state.preview = { path, content };
    busy = false;
    if (content.status === "failed") report(`Error: ${errorText(content.error)}`, "error");
    else report("file" in content.value ? "" : "Binary file — open externally to view.");
  }

  async function openExternally(path: string): Promise<void> {
    try {
      await scope.invoke("tw_ui_open_externally", { path });
      report(`Opened ${shownName(displayPath(path))} in default app.`);
    } catch (error) {
      report(`Could not open externally: ${errorText(error)}`, "error");
    }
  }

  // The chat is another document, which the event does not reach: the clipboard does.
  async function addToChat(path: string, source: string): Promise<void> {
    document.dispatchEvent(new CustomEvent("tw:files:add-to-chat", { detail: { path, source } }));
    try {
      await writeClipboardText(path);
      report(`Copied ${shownName(displayPath(path))} to the clipboard — paste it into the chat input.`);
    } catch (error) {
      report(`Could not copy the path: ${errorText(error)}`, "error");
    }
  }
}

async function readContent(path: string, scope: Scope): Promise<Content> {
  const kind = previewKind(path);
  if (kind === "binary") return { kind };
  if (kind === "image") return { kind, file: await scope.invoke<ImageFile>("tw_ui_read_image", { path }) };
  const file = await scope.invoke<TextFile>("tw_ui_read_file", { path, maxBytes: TEXT_PREVIEW_LIMIT });
  return looksBinary(file.content) ? { kind: "garbled", bytes: file.bytes } : { kind, file };
}
