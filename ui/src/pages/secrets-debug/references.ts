// A user writes `$NAME`; the desktop expands `<<secret:NAME>>`.

import { invoke } from "../../core/shell";

export interface Reference {
  name: string;
  /** The index of the "$". */
  start: number;
  /** The index just after the name. */
  end: number;
}

// "$$" is matched, and then ignored, so that its second "$" cannot start a reference.
const REFERENCE = /\$\$|\$([A-Z_][A-Z0-9_]*)/g;
const PLACEHOLDER = /<<secret:([A-Z_][A-Z0-9_]*)>>/g;

export function findReferences(text: string): Reference[] {
  return [...text.matchAll(REFERENCE)].flatMap(({ 0: whole, 1: name, index }) =>
    name ? [{ name, start: index, end: index + whole.length }] : [],
  );
}

/** Turns every reference into its placeholder, and lists each name once. */
export function rewriteReferences(text: string): { processed: string; referenced: string[] } {
  return {
    processed: text.replace(REFERENCE, (whole, name) => (name ? `<<secret:${name}>>` : whole)),
    referenced: [...new Set(findReferences(text).map(({ name }) => name))],
  };
}

/** Has the desktop put the values in, and lists each placeholder's name once. */
export async function expandPlaceholders(text: string): Promise<{ expanded: string; used: string[] }> {
  if (!text.includes("<<secret:")) return { expanded: text, used: [] };
  return {
    expanded: await invoke<string>("tw_secret_expand", { input: text }),
    used: [...new Set([...text.matchAll(PLACEHOLDER)].flatMap((match) => match[1] ?? []))],
  };
}
