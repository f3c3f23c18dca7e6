// The drop zone and its queue. The queue itself is a folder of the application; this only mirrors it.

import type { FilesDropped } from "../../bridge/types";
import { errorText } from "../../core/errors";
import { shownName } from "../../core/format";
import { fileName } from "../../core/paths";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { type Attachment, type AttachmentsState, attachmentsView } from "./attachments-view";

/** Outlives the panel, so that closing the overlay does not lose what was typed. */
export interface Note {
  text: string;
}

export async function wireAttachmentsPanel(host: HTMLElement, scope: Scope, note: Note): Promise<void> {
  const state: AttachmentsState = {
    queue: [],
    note,
    dragDepth: 0,
    sending: false,
    status: "",
    statusKind: "info",
  };
  const redraw = createView(scope, host, () => attachmentsView(state, { drag, drop, remove, clear, send }));

  // Otherwise the window would open a file that is dropped beside the zone.
  for (const type of ["dragenter", "dragover", "drop"]) scope.on(document, type, (event) => event.preventDefault());
  await scope.listen<FilesDropped>("tw:files-dropped", ({ paths }) => stage(paths));
  await reload();

  function report(status: string, statusKind: AttachmentsState["statusKind"] = "info"): void {
    Object.assign(state, { status, statusKind });
    redraw();
  }

  /** False, and reported, when the queue could not be loaded. */
  async function reload(): Promise<boolean> {
    try {
      state.queue = await scope.invoke<Attachment[]>("tw_list_attachments");
      redraw();
      return true;
    } catch (error) {
      report(`Could not load queue: ${errorText(error)}`, "error");
      return false;
    }
  }

  // The pointer enters a child of the zone before it leaves the parent, hence a count.
  function drag(step: 1 | -1): void {
    state.dragDepth = Math.max(0, state.dragDepth + step);
    report(state.dragDepth > 0 ? "Drop to attach." : "");
  }

  // The window takes every drop of local files on the web UI for itself, so one that reaches the page has no paths.
  function drop(files: File[]): void {
    state.dragDepth = 0;
    const name = files.at(-1)?.name;
    const pathless = `${shownName(name ?? "")}: browser dropped the file without a path; try dragging from File Explorer.`;
    report(name === undefined ? "Nothing to attach." : pathless, "error");
  }

  async function stage(paths: string[]): Promise<void> {
    state.dragDepth = 0;
    if (paths.length === 0) return report("Nothing to attach.", "error");
    report(`Staging ${paths.length} file(s)…`);
    let staged = 0;
    let problem = "";
    for (const path of paths) {
      try {
        // Not through the scope: closing the overlay must not leave the rest of a drop behind.
        await invoke("tw_stage_attachment", { args: { src_path: path } });
        staged += 1;
      } catch (error) {
        problem = `${shownName(fileName(path))}: ${errorText(error)}`;
      }
    }
    if (!(await reload())) return;
    if (problem) report(staged > 0 ? `Attached ${staged}, skipped: ${problem}` : problem, "error");
    else report(`Attached ${staged} file(s).`);
  }

  async function remove(id: string): Promise<void> {
    try {
      await scope.invoke("tw_remove_attachment", { id });
      if (await reload()) report("Removed.");
    } catch (error) {
      report(`Could not remove: ${errorText(error)}`, "error");
    }
  }

  async function clear(): Promise<void> {
    try {
      const count = await scope.invoke<number>("tw_clear_attachments");
      if (await reload()) report(`Cleared ${count} attachment(s).`);
    } catch (error) {
      report(`Could not clear: ${errorText(error)}`, "error");
    }
  }

  // The files stay staged: the message only names them, and the agent reads them later.
  async function send(): Promise<void> {
    if (state.queue.length === 0) return report("Nothing to send.", "error");
    state.sending = true;
    report("Opening chat & copying to clipboard…");
    try {
      // After a sign-in the gateway does not run until something asks for the chat.
      // A note says that it runs but is not answering yet: the chat would not open.
      const busy = await scope.invoke<string | null>("start_gateway_after_login");
      if (busy) throw new Error(busy);
      await scope.invoke("tw_send_attachments_to_chat", { userMessage: note.text || null });
      note.text = "";
      report("Copied to clipboard. VavoRodo window opened — paste with Ctrl+V.");
    } catch (error) {
      report(`Send failed: ${errorText(error)}`, "error");
    }
    state.sending = false;
    redraw();
  }
}
