import type { IBuffer, IBufferCellPosition, ILink, Terminal } from "@xterm/xterm";

/** Without the punctuation of a sentence at its end. */
const WEB_ADDRESS = /https?:\/\/[^\s"'<>`]*[^\s"'<>`.,:;!?)\]}]/gi;
const MOST_WRAPPED_ROWS = 20;

/** The web addresses in the line that `row` (counted from 1) is part of. They open in the user's browser. */
export function linksAround(terminal: Terminal, row: number): ILink[] {
  const { text, places } = unwrappedLine(terminal.buffer.active, row - 1);
  return [...text.matchAll(WEB_ADDRESS)].flatMap(({ 0: url, index }) => {
    const [start, end] = [places[index], places[index + url.length - 1]];
    if (!start || !end) return [];
    return { text: url, range: { start, end }, activate: () => window.open(url, "_blank", "noopener") };
  });
}

/** A line across the rows it was wrapped into, with the cell of each of its code units. */
function unwrappedLine(buffer: IBuffer, row: number): { text: string; places: IBufferCellPosition[] } {
  let [first, last] = [row, row];
  while (row - first < MOST_WRAPPED_ROWS && buffer.getLine(first)?.isWrapped) first -= 1;
  while (last - row < MOST_WRAPPED_ROWS && buffer.getLine(last + 1)?.isWrapped) last += 1;

  let text = "";
  const places: IBufferCellPosition[] = [];
  for (let y = first; y <= last; y++) {
    const line = buffer.getLine(y);
    for (let x = 0; line && x < line.length; x++) {
      text += line.getCell(x)?.getChars() || " ";
      while (places.length < text.length) places.push({ x: x + 1, y: y + 1 });
    }
  }
  return { text, places };
}
