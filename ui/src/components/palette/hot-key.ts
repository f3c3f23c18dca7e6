type Keystroke = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">;

/** Command+K on a Mac, Control+K elsewhere. */
export function isPaletteHotKey(event: Keystroke, platform: string): boolean {
  const modifier = /mac/i.test(platform) ? event.metaKey && !event.ctrlKey : event.ctrlKey;
  return modifier && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "k";
}
