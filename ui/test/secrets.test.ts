import assert from "node:assert/strict";
import { test } from "node:test";
import { mergeSecrets, secretsToStore } from "../src/pages/secrets/model";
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

test("the list is newest first, and a secret in memory hides the vault's", () => {
  const entry = (name: string, seconds: number) => ({ name, value_len: 1, created_at: `epoch:${seconds}` });
  const rows = mergeSecrets([entry("A", 1), entry("B", 2)], [{ ...entry("A", 3), lifetime: "once", kind: "key" }]);
  assert.deepEqual(
    rows.map(({ name, lifetime }) => `${name} ${lifetime}`),
    ["A once", "B vault"],
  );
});

test("the list is in the order of time for both kinds of stamp, and keeps the stored order within one time", () => {
  const names = (stamps: string[]) =>
    mergeSecrets(
      stamps.map((created_at, index) => ({ name: `S${index}`, value_len: 1, created_at })),
      [],
    ).map(({ name }) => name);
  const cases: [string[], string[]][] = [
    // Stored oldest first, as the vault stores them, with two of one second.
    [
      ["epoch:999999999", "epoch:1767225600", "epoch:1767225600", "epoch:1767225601"],
      ["S3", "S1", "S2", "S0"],
    ],
    [
      ["2025-12-31T23:00:00Z", "epoch:1767225600", "2026-01-01T01:00:00+00:00"],
      ["S2", "S1", "S0"],
    ],
    [
      ["2026-01-02T00:00:00Z", "", "epoch:1767225600", "2026-01-02T00:00:00.000Z", "not a time"],
      ["S0", "S3", "S2", "S1", "S4"],
    ],
  ];
  for (const [stamps, expected] of cases) assert.deepEqual(names(stamps), expected, stamps.join(" "));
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
