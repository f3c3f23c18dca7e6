// File paths as the application reports them, with either separator.

export function displayPath(path: string): string {
  return path.replaceAll("\\", "/");
}

export function fileName(path: string): string {
  return displayPath(path).split("/").at(-1) ?? "";
}

/** In lower case, without the dot; empty when the name has none. */
export function extensionOf(path: string): string {
  return /\.([^.]*)$/.exec(fileName(path))?.[1]?.toLowerCase() ?? "";
}

/** A path that has no parent is its own. */
export function parentPath(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, "");
  const separator = displayPath(trimmed).lastIndexOf("/");
  return separator > 0 ? trimmed.slice(0, separator) : trimmed;
}
