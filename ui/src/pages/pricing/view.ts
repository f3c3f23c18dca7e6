import { html, nothing } from "lit-html";
import { classMap } from "lit-html/directives/class-map.js";
import { externalLink } from "../../components/controls";
import { type PageFrame, pageFrame } from "../../components/page-frame";
import { emptyState, loadingState } from "../../components/states";
import { PRICING_URL, SUPPORT_EMAIL } from "../../core/product";
import { formatCount, formatPrice, formatTokens, offerFor, overageText, type Plan } from "./model";

export interface PricingState {
  /** Absent while they load. */
  plans?: Plan[];
  currentCode: string;
  /** The codes of the plans whose checkout has been started. */
  checkingOut: Set<string>;
}

interface PricingActions {
  back(): void;
  choose(planCode: string): void;
}

const INTRO =
  "Pick the plan that fits. Pay in your browser on Stripe — your dashboard stays right here. On success you'll land on the welcome page with everything configured.";

export function pricingView(state: PricingState, actions: PricingActions) {
  const source = `Pricing pulled live from Nimbra — same source as ${PRICING_URL}`;
  const frame: PageFrame = {
    title: "💳 Plans & Pricing",
    label: "Plans and pricing",
    className: "pricing-page",
    width: "wide",
    back: { onClick: actions.back, id: "pricing-back", label: "Back", className: "icon-link" },
    classes: { header: "pricing-header", title: "pricing-title" },
    actions: html`<span class="badge badge-ok pricing-badge" title=${source}>Live from Nimbra</span>`,
  };
  return pageFrame(
    frame,
    html`
      <p class="pricing-intro muted">${INTRO}</p>
      <div id="pricing-grid" class="pricing-grid grid">${planCards(state, actions)}</div>
      <footer class="pricing-footer muted small">
        Questions? Email ${externalLink(`mailto:${SUPPORT_EMAIL}`)} or check ${externalLink(PRICING_URL)} for the full
        marketing page.
      </footer>
    `,
  );
}

function planCards(state: PricingState, actions: PricingActions) {
  if (!state.plans) return loadingState("Loading plans…");
  if (state.plans.length > 0) return state.plans.map((plan) => planCard(plan, state, actions));
  return emptyState({
    className: "pricing-empty",
    title: "Couldn't load plans right now.",
    detail: html`Check your connection or visit ${externalLink(PRICING_URL)} in your browser.`,
  });
}

function planCard(plan: Plan, state: PricingState, { choose }: PricingActions) {
  const { current, featured, canChoose, label } = offerFor(plan, state.currentCode);
  const busy = state.checkingOut.has(plan.code);
  const look = { "is-current": current, "is-featured": featured, "primary-button": featured && canChoose };
  return html`
    <article class="card plan-card ${classMap({ featured, current })}" data-plan=${plan.code}>
      <div class="plan-badges">
        ${featured ? html`<span class="badge badge-ok plan-badge">Most popular</span>` : nothing}
        ${current ? html`<span class="badge badge-info plan-badge plan-badge-current">Your plan</span>` : nothing}
      </div>
      <h2 class="plan-name">${plan.name}</h2>
      <div class="plan-price">${formatPrice(plan.monthly_cents)}<span class="plan-price-suffix muted">/mo</span></div>
      ${features(plan)}
      <button
        type="button"
        class="plan-cta ${classMap(look)}"
        data-plan=${plan.code}
        aria-busy=${busy}
        ?disabled=${busy || !canChoose}
        @click=${() => choose(plan.code)}
      >${busy ? "Opening Stripe…" : label}</button>
    </article>
  `;
}

function features(plan: Plan) {
  return html`
    <ul class="plan-features">
      <li><strong>${formatTokens(plan.included_tokens)}</strong> tokens / mo</li>
      <li><strong>${formatCount(plan.rpm)}</strong> requests / min</li>
      <li>${overageText(plan.overage_per_1k)}</li>
      ${(plan.max_seats ?? 0) > 1 ? html`<li>${plan.max_seats} seats included</li>` : nothing}
    </ul>
  `;
}
