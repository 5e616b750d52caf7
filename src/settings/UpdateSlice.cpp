/*
 * Applies an update action to the update state: a check changes nothing here, and the other two
 * cases copy their value into the matching flag.
 */
#include "settings/UpdateSlice.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

void updateReducer(UpdateState& state, const UpdateAction& action)
{
    std::visit(overloaded {
                   [&](const UpdateAction::Check&) -> void {},
                   [&](const UpdateAction::CanCheck& a) -> void { state.canCheck = a.value; },
                   [&](const UpdateAction::HasFeed& a) -> void { state.hasFeed = a.value; },
               },
        action);
}

} // namespace tidemark
