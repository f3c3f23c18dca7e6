export interface Plan {
  code: string;
  name: string;
  monthly_cents: number;
  /** Present when the plan can be bought. */
  stripe_price_id?: string | null;
  included_tokens?: number | null;
  rpm?: number | null;
  /** In cents. */
  overage_per_1k?: number | null;
  max_seats?: number | null;
}

export interface Tier {
  plan_code?: string | null;
  tier?: string;
}

/** What a plan's card says about it, given the plan that the user has. */
export interface Offer {
  current: boolean;
  featured: boolean;
  canChoose: boolean;
  label: string;
}

const TOKEN_UNITS = [
  [1e9, "B"],
  [1e6, "M"],
  [1e3, "K"],
] as const;

/** The cloud's answer is passed on unchecked, so anything that is not a plan is left out. */
export function plansOf(answer: unknown): Plan[] {
  return Array.isArray(answer) ? answer.filter((plan) => typeof plan?.code === "string") : [];
}

export function currentPlanCode(tier?: Tier): string {
  return tier?.plan_code || tier?.tier || "free";
}

export function offerFor(plan: Plan, currentCode: string): Offer {
  const current = plan.code.toLowerCase() === currentCode.toLowerCase();
  const offer = { current, featured: plan.code === "pro", canChoose: false };
  if (current) return { ...offer, label: "Current plan" };
  if (plan.code === "free") return { ...offer, label: "Always free" };
  if (!plan.stripe_price_id) return { ...offer, label: "Not available yet" };
  return { ...offer, canChoose: true, label: `Choose ${plan.name}` };
}

/** "1.5M", "250K", "999". */
export function formatTokens(count?: number | null): string {
  const unit = TOKEN_UNITS.find(([size]) => (count ?? 0) >= size);
  if (count == null || !unit) return formatCount(count);
  const [size, suffix] = unit;
  return (count / size).toFixed(count % size === 0 ? 0 : 1) + suffix;
}

export function formatCount(count?: number | null): string {
  return count == null ? "—" : count.toLocaleString("en-US");
}

export function formatPrice(cents: number): string {
  return `$${Math.round(cents / 100)}`;
}

export function overageText(centsPer1k?: number | null): string {
  return centsPer1k && centsPer1k > 0 ? `$${(centsPer1k / 100).toFixed(2)} per 1K overage` : "No overage charges";
}
