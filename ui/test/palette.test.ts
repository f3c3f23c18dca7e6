import assert from "node:assert/strict";
import { test } from "node:test";
import { isPaletteHotKey } from "../src/components/palette/hot-key";
import { search } from "../src/components/palette/search";

test("matches rank from the whole label down to scattered letters, and ties keep their order", () => {
  const ranked = ["Term", "Terminal", "Terms", "Local terminal", "Xterm", "TUI", "The room"];
  const items = ["The room", "Files", "TUI", "Xterm", "Local terminal", "Terminal", "Terms", "Term"].map((label) => ({
    label,
    keywords: label === "TUI" ? ["shell", "Terminal"] : [],
  }));
  assert.deepEqual(
    search(items, " TERM ").map(({ label }) => label),
    ranked,
  );
});

test("a blank query lists the first 60 items as they are", () => {
  const items = Array.from({ length: 70 }, (_, index) => ({ label: `Item ${index}`, keywords: [] }));
  assert.deepEqual(search(items, " "), items.slice(0, 60));
});

test("the hot key is the platform's modifier and K, with nothing else held", () => {
  const cases: [string, object, boolean][] = [
    ["Linux x86_64", { ctrlKey: true }, true],
    ["Win32", { ctrlKey: true, key: "K" }, true],
    ["Win32", { ctrlKey: true, shiftKey: true }, false],
    ["Win32", { ctrlKey: true, altKey: true }, false],
    ["Win32", { metaKey: true }, false],
    ["MacIntel", { metaKey: true }, true],
    ["MacIntel", { metaKey: true, ctrlKey: true }, false],
  ];
  for (const [platform, held, expected] of cases) {
    const stroke = { key: "k", ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...held };
    assert.equal(isPaletteHotKey(stroke, platform), expected, `${platform} ${JSON.stringify(held)}`);
  }
});
