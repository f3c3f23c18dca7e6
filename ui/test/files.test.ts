import assert from "node:assert/strict";
import { test } from "node:test";
import { parentPath } from "../src/core/paths";
import { looksBinary, previewKind } from "../src/pages/files/model";

test("a parent is found with either separator", () => {
  assert.deepEqual(["C:\\Users/ann\\", "/home/ann", "/home", ""].map(parentPath), ["C:\\Users", "/home", "/home", ""]);
});

test("a file is text unless its own extension or more than 2% of its content says otherwise", () => {
  assert.deepEqual(["/a/b.JPG", "/a/b.tar.gz", "C:\\a.zip\\README"].map(previewKind), ["image", "binary", "text"]);
  assert.deepEqual(["", "\uFFFD".padEnd(50), "\uFFFD".padEnd(49)].map(looksBinary), [false, false, true]);
});
