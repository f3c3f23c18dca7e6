import assert from "node:assert/strict";
import { test } from "node:test";
import { currentPlanCode, formatPrice, formatTokens, offerFor, overageText, plansOf } from "../src/pages/pricing/model";

test("only a paid plan that has a price and is not the user's own can be chosen", () => {
  const cases = [
    ["pro", "price_1", { plan_code: "PRO", tier: "team" }, "Current plan", false],
    ["free", null, undefined, "Current plan", false],
    ["free", null, { tier: "pro" }, "Always free", false],
    ["team", "", { tier: "pro" }, "Not available yet", false],
    ["team", "price_2", { tier: "pro" }, "Choose R&D", true],
  ] as const;
  for (const [code, stripe_price_id, tier, label, canChoose] of cases) {
    const offer = offerFor({ code, name: "R&D", monthly_cents: 0, stripe_price_id }, currentPlanCode(tier));
    assert.deepEqual([offer.label, offer.canChoose], [label, canChoose]);
  }
});

test("numbers are worded for a price list", () => {
  assert.deepEqual([null, 0, 999, 250e3, 1e6, 1.5e6, 2e9].map(formatTokens), "— 0 999 250K 1M 1.5M 2B".split(" "));
  assert.deepEqual([0, 1999].map(formatPrice), ["$0", "$20"]);
  assert.deepEqual([0, 5].map(overageText), ["No overage charges", "$0.05 per 1K overage"]);
});

test("an answer of the wrong shape gives no plans", () => {
  assert.deepEqual([{ plans: [] }, null, [null, "pro", {}]].map(plansOf), [[], [], []]);
});
