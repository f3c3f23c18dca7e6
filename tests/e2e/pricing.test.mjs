import assert from "node:assert/strict";
import { test } from "node:test";
import { launch } from "./support/app.mjs";

const PLANS = "GET /v1/billing/plans";
const CHECKOUT = "POST /v1/billing/checkout";
const TEAM = ".plan-cta[data-plan=team]";

test("choosing a plan opens its checkout, also after a failed try", async (t) => {
  const app = await launch(t, { signedIn: true });
  await app.click("[data-action=open-plans]");
  assert.equal(await app.text(".plan-card.current .plan-name"), "Pro");
  assert.deepEqual(await app.texts(".plan-cta:disabled"), ["Always free", "Current plan", "Not available yet"]);

  app.cloud.fail(CHECKOUT, 503, { times: 1 });
  await app.click(TEAM);
  assert.match(await app.acceptDialog(), /^Couldn't open Stripe checkout: .*503/);

  await app.clickText("Choose Team");
  await app.until(() => app.sandbox.opened().length === 1);
  assert.equal(app.cloud.requestsTo(CHECKOUT).at(-1).body.plan_code, "team");
  assert.equal(await app.text(`${TEAM}:disabled`), "Opening Stripe…");

  await app.clickText("support@velmora.example");
  await app.until(() => app.sandbox.opened().includes("mailto:support@velmora.example"));

  await app.click("#pricing-back");
  await app.waitFor(".tw-greeting");
});

test("plan names are never markup, and without plans the page points to the web site", async (t) => {
  const app = await launch(t, { signedIn: true });
  const name = "<i>R&D</i>";
  const lift = app.cloud.answer(PLANS, 200, [{ code: "lab", name, monthly_cents: 100, stripe_price_id: "price_1" }]);
  await app.open("pricing");
  assert.deepEqual(await app.waitFor(".plan-name, .plan-cta"), [name, `Choose ${name}`]);

  lift();
  app.cloud.fail(PLANS, 503);
  await app.open("pricing");
  await app.waitForText("Couldn't load plans right now.", ".pricing-empty");
});
