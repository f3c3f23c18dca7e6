#include "app/app_state.h"

namespace tw::app {

AppState::AppState(Surroundings surroundings)
    : resources(std::move(surroundings.resources)), credentials(std::move(surroundings.credentials)) {}

}  // namespace tw::app
