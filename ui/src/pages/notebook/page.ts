import { toast } from "../../components/toast";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { localStore } from "../../core/storage";
import { createView, find } from "../../core/view";
import { NOTE_LIMIT, type Note, newNote, notesOf } from "./model";
import { type Draft, type NotebookState, notebookView, WRITE_FAILED } from "./view";
import "./style.css";

export const notebookPage: Page = {
  id: "notebook",
  label: "Notebook",
  icon: "📓",
  paletteItems: [
    {
      id: "page.notebook",
      label: "Notebook",
      category: "Page",
      icon: "📓",
      keywords: ["notes", "markdown", "scratch"],
      run: () => navigate("notebook"),
    },
  ],
  mount,
};

const STORED_NOTES = "tw.notebook.v1";

function mount(container: HTMLElement, options: PageOptions, scope: Scope): void {
  const notes = notesOf(localStore.readJson(STORED_NOTES));
  const state: NotebookState = { notes, selected: notes[0], writeFailed: false };
  const actions = {
    back: options.onBackToDashboard,
    edit,
    blur: saveDraft,
    save,
    saveAndCreate,
    create,
    choose,
    remove,
  };
  const redraw = afterClick(
    scope,
    createView(scope, container, () => notebookView(state, actions)),
  );

  scope.on(window, "pagehide", saveDraft);
  scope.onClose(() => {
    saveDraft();
    if (state.writeFailed) toast(WRITE_FAILED, { kind: "error" });
  });

  function edit(draft: Draft): void {
    state.draft = draft;
    redraw();
  }

  function store(): void {
    state.draft = undefined;
    state.writeFailed = !localStore.writeJson(STORED_NOTES, notes);
    redraw();
  }

  function save(): void {
    if (state.selected) Object.assign(state.selected, state.draft, { updatedAt: Date.now() });
    store();
  }

  function saveDraft(): void {
    if (state.draft) save();
  }

  function saveAndCreate(): void {
    save();
    create();
  }

  function create(): void {
    if (notes.length >= NOTE_LIMIT) {
      alert(`Notebook is full (${NOTE_LIMIT} notes). Delete some first.`);
      return;
    }
    saveDraft();
    state.selected = newNote();
    notes.unshift(state.selected);
    store();
    find(container, "#nb-title").focus();
  }

  function choose(note: Note): void {
    if (state.draft && !confirm("Discard unsaved changes?")) return;
    Object.assign(state, { selected: note, draft: undefined });
    redraw();
  }

  function remove(note: Note): void {
    if (!confirm(`Delete "${note.title || "this note"}"?`)) return;
    notes.splice(notes.indexOf(note), 1);
    state.selected = notes[0];
    store();
  }
}

/**
 * Holds a redraw back while the mouse button is down. Pressing a row saves the note that loses the focus, which
 * reorders the list; the release would then fall on another row, and there would be no click.
 */
function afterClick(scope: Scope, redraw: () => void): () => void {
  let pressed = false;
  const release = () => {
    pressed = false;
    scope.setTimeout(redraw, 0);
  };
  scope.on<MouseEvent>(document, "mousedown", ({ button }) => {
    pressed = button === 0;
  });
  for (const type of ["mouseup", "dragend"]) scope.on(document, type, release);
  return () => pressed || redraw();
}
