import assert from "node:assert/strict";
import { test } from "node:test";
import { pairingTime, shortFingerprint } from "../src/pages/settings/pairing/model";

test("a fingerprint is shown as it is, and only a key is hashed", async () => {
  assert.equal(await shortFingerprint("0123456789abcdef"), "0123-4567-89ab");
  assert.equal(await shortFingerprint("not Base64!"), "(invalid)");
  assert.equal(await shortFingerprint(""), globalThis.crypto?.subtle ? "e3b0-c442-98fc" : "(no-webcrypto)");
});

test("a time that is unknown or impossible is a dash", () => {
  assert.deepEqual([0, Number.NaN, 9e18].map(pairingTime), ["—", "—", "—"]);
  assert.equal(pairingTime(1_750_000_000).slice(0, 5), "Jun 1");
});
