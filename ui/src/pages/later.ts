// The pages and the palette that the login page does without, in a script of their own.

import { paletteItems } from "../components/palette/items";
import { installCommandPalette } from "../components/palette/palette";
import { register, registeredPages } from "../core/registry";
import * as pages from ".";

export function registerPages(onSignedOut: () => void): void {
  for (const page of Object.values(pages)) register(page);
  installCommandPalette(paletteItems(registeredPages(), onSignedOut));
}
