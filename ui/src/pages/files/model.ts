import { extensionOf } from "../../core/paths";

export interface Entry {
  name: string;
  path: string;
  kind: "dir" | "file" | "other";
  size: number;
}

/** The entries from `offset` on, of the folder's `total`. */
export interface Listing {
  path: string;
  entries: Entry[];
  offset: number;
  total: number;
}

/** Entries asked for at once: many screens, and yet a small part of a large folder. */
export const LISTING_PART = 500;

export interface TextFile {
  content: string;
  bytes: number;
  truncated: boolean;
}

export interface ImageFile {
  mime: string;
  bytes: number;
  data_base64: string;
}

export type Content =
  | { kind: "text"; file: TextFile }
  | { kind: "image"; file: ImageFile }
  /** Known by its extension, and not read. */
  | { kind: "binary" }
  /** Read as text, which it turned out not to be. */
  | { kind: "garbled"; bytes: number };

export const TEXT_PREVIEW_LIMIT = 512 * 1024;

const IMAGE_EXTENSIONS = "png jpg jpeg gif webp svg bmp ico".split(" ");
const BINARY_EXTENSIONS =
  "pdf doc docx xls xlsx ppt pptx zip rar 7z tar gz bz2 exe dll so dylib bin iso img mp3 mp4 mov avi mkv wav flac ttf otf woff woff2".split(
    " ",
  );

export function previewKind(path: string): "image" | "binary" | "text" {
  const extension = extensionOf(path);
  if (IMAGE_EXTENSIONS.includes(extension)) return "image";
  return BINARY_EXTENSIONS.includes(extension) ? "binary" : "text";
}

/** Whether more than 2% of the characters stand for bytes that were not UTF-8. */
export function looksBinary(content: string): boolean {
  return (content.split("\uFFFD").length - 1) * 50 > content.length;
}
