#include "account/login_request.h"
#include "app/app_state.h"
#include "app/commands/commands.h"

namespace tw::app {

using account::Billing;
using account::Session;
using account::Subscription;

CommandTable account_commands(AppState& state) {
    CommandTable table;
    table.add("nimbra_login", keys("email", "password", "remember"), state.session, &Session::nimbra_login);
    table.add("nimbra_logout", keys(), state.session, &Session::nimbra_logout);
    table.add("nimbra_login_endpoint", keys(), [] { return account::sign_in_endpoint(); });
    table.add("silent_relogin", keys(), state.session, &Session::silent_relogin);

    table.add("tw_get_tier", keys(), state.subscription, &Subscription::get_tier);
    table.add("tw_get_user_info", keys(), state.subscription, &Subscription::get_user_info);
    table.add("tw_refresh_tier", keys(), state.subscription, &Subscription::refresh_tier);
    table.add("tw_apply_tier_change", keys("newTierStr"), state.subscription, &Subscription::apply_tier_change);
    table.add("tw_set_tier_defaults", keys("force"), state.subscription, &Subscription::set_tier_defaults);
    table.add("tw_get_quota", keys(), state.subscription, &Subscription::get_quota);
    table.add("tw_get_nudge", keys(), state.subscription, &Subscription::get_nudge);

    table.add("tw_list_plans", keys(), &Billing::list_plans);
    table.add("tw_open_checkout_url", keys("planCode"), state.billing, &Billing::open_checkout_url);
    table.add("open_register_url", keys("url"), state.billing, &Billing::open_register_url);
    return table;
}

}  // namespace tw::app
