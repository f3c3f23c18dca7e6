import { errorText } from "../../core/errors";
import { optional } from "../../core/loadable";
import type { Page, PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { createView } from "../../core/view";
import { currentPlanCode, plansOf, type Tier } from "./model";
import { type PricingState, pricingView } from "./view";
import "./style.css";

export const pricingPage: Page = { id: "pricing", label: "Plans & Pricing", icon: "💳", mount };

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  const state: PricingState = { currentCode: "", checkingOut: new Set() };
  const redraw = createView(scope, container, () => pricingView(state, { back: options.onBackToDashboard, choose }));

  const [plans, tier] = await Promise.all([
    optional(scope.invoke("tw_list_plans"), "[pricing] tw_list_plans failed:"),
    optional(scope.invoke<Tier>("tw_get_tier"), "[pricing] tw_get_tier failed:"),
  ]);
  state.plans = plansOf(plans);
  state.currentCode = currentPlanCode(tier);
  redraw();

  // After a success the button stays busy, so that a second click cannot start a second purchase.
  async function choose(planCode: string): Promise<void> {
    state.checkingOut.add(planCode);
    redraw();
    try {
      await invoke("tw_open_checkout_url", { planCode });
    } catch (error) {
      state.checkingOut.delete(planCode);
      redraw();
      alert(`Couldn't open Stripe checkout: ${errorText(error)}`);
    }
  }
}
