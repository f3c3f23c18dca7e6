// Plans and checkout.

import { randomUUID } from "node:crypto";
import { checkBody, found, HttpError } from "../http.mjs";

const CHECKOUT_PAGES = "https://checkout.stripe.com/c/pay/";

const PLANS = [
  // code, name, cents a month, tokens a month, requests a minute, cents per 1000 further tokens, seats, for sale
  ["free", "Free", 0, 2_000, 10, 0, 1, false],
  ["starter", "Starter", 900, 500_000, 60, 0, 1, true],
  ["starter_plus", "Starter Plus", 1_500, 1_500_000, 120, 0, 1, true],
  ["pro", "Pro", 2_900, 5_000_000, 300, 2, 1, true],
  ["pro_plus", "Pro Plus", 5_900, 15_000_000, 600, 2, 1, true],
  ["team", "Team", 14_900, 50_000_000, 1_200, 1, 5, true],
  ["enterprise", "Enterprise", 99_900, 1_000_000_000, 6_000, 1, 50, false],
].map(([code, name, monthly_cents, included_tokens, rpm, overage_per_1k, max_seats, forSale]) => ({
  code,
  name,
  monthly_cents,
  stripe_price_id: forSale ? `price_standin_${code}` : "",
  included_tokens,
  rpm,
  overage_per_1k,
  max_seats,
}));

export default function billing({ route }) {
  route("GET /v1/billing/plans", () => PLANS, { anonymous: true });

  route("POST /v1/billing/checkout", ({ body }) => {
    checkBody(body, { plan_code: "string", success_url: "string", cancel_url: "string" });
    const plan = PLANS.find(({ code }) => code === body.plan_code);
    if (!found(plan, "plan").stripe_price_id) throw new HttpError(422, `${plan.name} is not for sale`);
    return { url: `${CHECKOUT_PAGES}standin_${randomUUID()}` };
  });
}
