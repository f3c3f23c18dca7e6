import assert from "node:assert/strict";
import { test } from "node:test";
import { secretsToStore } from "../src/pages/secrets/model";
import { findReferences, rewriteReferences } from "../src/pages/secrets-debug/references";

test("only $ and an upper-case name is a reference", () => {
  const cases = [
    ["cost $5 and $$HOME, $path $", "cost $5 and $$HOME, $path $", []],
    ["$A $A $B", "<<secret:A>> <<secret:A>> <<secret:B>>", ["A", "B"]],
    ["$_x $$$KEY2.", "<<secret:_>>x $$<<secret:KEY2>>.", ["_", "KEY2"]],
  ] as const;
  for (const [text, processed, referenced] of cases) {
    assert.deepEqual(rewriteReferences(text), { processed, referenced });
  }
  assert.deepEqual(findReferences("use $API_KEY2 now"), [{ name: "API_KEY2", start: 4, end: 13 }]);
});

test("the second row is named after its first ticked kind, and values are not trimmed", () => {
  const fields = new FormData();
  for (const pair of ["label= sudo ", "value-1=", "value-2= pw ", "kind-2=password", "kind-2=url"]) {
    fields.append(...(pair.split("=") as [string, string]));
  }
  assert.deepEqual(secretsToStore(fields), [
    { label: "sudo_PASSWORD", value: " pw ", lifetime: "vault", kind: "password" },
  ]);
});
