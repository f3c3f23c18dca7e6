import assert from "node:assert/strict";
import { test } from "node:test";
import { formatBytes, formatDateTime, percentOf, shownName, tierWord } from "../src/core/format";

test("sizes change their unit at each power of 1024", () => {
  const sizes = [null, 0, 1023, 1024, 2 ** 20, 1.25 * 2 ** 30];
  assert.deepEqual(sizes.map(formatBytes), ["—", "0 B", "1023 B", "1.0 KB", "1.0 MB", "1.25 GB"]);
});

test("a time that is absent or no date never reads as an invalid date", () => {
  assert.deepEqual([formatDateTime(null), formatDateTime(""), formatDateTime("soon")], ["—", "—", "soon"]);
});

test("a share is capped, and needs a total", () => {
  assert.deepEqual([percentOf(1, 3), percentOf(1500, 1000), percentOf(5, 0)], [33, 100, 0]);
});

test("both spellings of a tier are understood", () => {
  const words = ["proplus", "pro_plus", "starterplus", null].map(tierWord);
  assert.deepEqual(words, ["pro_plus", "pro_plus", "starter_plus", ""]);
});

test("a name shows its bidirectional and other controls by their codes, and keeps the rest as it is", () => {
  const names = [
    "invoice\u202Etxt.exe",
    "\u2067a\u2069\u200E\u200F\u061C",
    "tab\there\nnew\u0000\u007F\u0085",
    "שלום.txt",
    "😀 é",
  ];
  assert.deepEqual(names.map(shownName), [
    "invoice[U+202E]txt.exe",
    "[U+2067]a[U+2069][U+200E][U+200F][U+061C]",
    "tab[U+0009]here[U+000A]new[U+0000][U+007F][U+0085]",
    "שלום.txt",
    "😀 é",
  ]);
});
