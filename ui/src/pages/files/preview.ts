import { html, nothing } from "lit-html";
import { guard } from "lit-html/directives/guard.js";
import { badge, button } from "../../components/controls";
import { emptyState, errorBox, loadingState } from "../../components/states";
import { errorText } from "../../core/errors";
import { formatBytes, shownName } from "../../core/format";
import type { Loadable } from "../../core/loadable";
import { extensionOf, fileName } from "../../core/paths";
import { type Content, type ImageFile, TEXT_PREVIEW_LIMIT, type TextFile } from "./model";
import { numberedLines } from "./numbered-lines";

export interface Preview {
  path: string;
  content: Loadable<Content>;
}

export interface PreviewActions {
  openExternally(path: string): void;
  addToChat(path: string, source: "files-page" | "files-preview-head"): void;
}

export const ADD_TO_CHAT_TITLE = "Add this file's path to the active chat input";

export function previewView(preview: Preview | undefined, actions: PreviewActions) {
  if (!preview) return html`<p class="files-hint muted">Click a file to preview its contents.</p>`;
  const { path, content } = preview;
  if (content.status === "loading") return loadingState(`Loading ${shownName(fileName(path))}…`);
  if (content.status === "failed") return errorBox(errorText(content.error));

  const { value } = content;
  switch (value.kind) {
    case "text":
      return textPreview(path, value.file, actions);
    case "image":
      return imagePreview(path, value.file, actions);
    case "binary":
      return binaryNotice(path, `Binary file (.${extensionOf(path)})`, "TW can't preview this file type.", actions);
    case "garbled": {
      const meta = `${formatBytes(value.bytes)} — binary content detected`;
      return binaryNotice(path, meta, "This file looks like binary data.", actions);
    }
  }
}

function textPreview(path: string, { content, bytes, truncated }: TextFile, actions: PreviewActions) {
  const cut = truncated ? badge(`truncated at ${formatBytes(TEXT_PREVIEW_LIMIT)}`, "warn") : nothing;
  return html`
    ${head(path, html`${formatBytes(bytes)} ${cut}`, buttons(path, actions))}
    ${guard([content], () => numberedLines(content))}
  `;
}

function imagePreview(path: string, { mime, bytes, data_base64 }: ImageFile, actions: PreviewActions) {
  return html`
    ${head(path, `${mime} · ${formatBytes(bytes)}`, buttons(path, actions))}
    <div class="preview-image"><img src="data:${mime};base64,${data_base64}" alt=${fileName(path)} /></div>
  `;
}

function binaryNotice(path: string, meta: string, title: string, actions: PreviewActions) {
  const detail = "Open it in your computer's default app to view it.";
  const action = html`<div class="row">${buttons(path, actions, "primary")}</div>`;
  return html`${head(path, meta)}${emptyState({ icon: "📦", title, detail, action, className: "preview-binary" })}`;
}

function head(path: string, meta: unknown, actions: unknown = nothing) {
  return html`
    <header class="preview-head">
      <div class="preview-path mono small truncate" title=${shownName(path)}>${shownName(path)}</div>
      <div class="row"><span class="preview-meta muted small grow">${meta}</span>${actions}</div>
    </header>
  `;
}

function buttons(path: string, { openExternally, addToChat }: PreviewActions, kind?: "primary") {
  const className = "button-small";
  return html`
    ${button("Open in default app", () => openExternally(path), { kind, id: "preview-open", className })}
    ${button("Add to Chat", () => addToChat(path, "files-preview-head"), {
      id: "preview-send-to-chat",
      className,
      title: ADD_TO_CHAT_TITLE,
    })}
  `;
}
