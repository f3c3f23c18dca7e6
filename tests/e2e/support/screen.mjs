// What the display shows, read from the file that Xvfb keeps its screen in. A WebDriver screenshot paints the page
// afresh; this is what reached the screen.

import { closeSync, openSync, readSync } from "node:fs";
import { join } from "node:path";

/** Starts the sandbox's display, and returns `colourAt({ x, y })`: the colour of a point of the screen, as 0xRRGGBB. */
export async function watchDisplay(t, sandbox) {
  const folder = sandbox.env.XDG_RUNTIME_DIR;
  await sandbox.startDisplay(["-fbdir", folder]);
  const screen = openSync(join(folder, "Xvfb_screen0"));
  t.after(() => closeSync(screen));

  const wordAt = (offset) => {
    const word = Buffer.alloc(4);
    readSync(screen, word, 0, word.length, offset);
    return word;
  };
  // An XWD image: a header, a colour table, then the rows.
  const [headerSize, rowSize, colours] = [0, 48, 76].map((offset) => wordAt(offset).readUInt32BE());
  const firstRow = headerSize + colours * 12;
  return ({ x, y }) => wordAt(firstRow + y * rowSize + x * 4).readUIntLE(0, 3);
}
