#pragma once

// Calling the active receivers of a copy of a receiver set, on the user-interface thread,
// yielding the processor between calls.

#include "base/platform/win/Kernel.h"
#include "base/servers/VUpdateDistributor.h"

#include <vector>

namespace KezServerData {

// Every active entry in map order, yielding after each entry, active or not.
template <class TReceiver, class Fn> void CallReceivers(const IVUpdateDistributor::ReceiverMap& receivers, Fn&& fn)
{
    for (const auto& [base, active] : receivers) {
        if (active) {
            if (auto* receiver = dynamic_cast<TReceiver*>(base))
                fn(*receiver);
        }
        Sleep(0);
    }
}

// Visible receivers at once, hidden ones after them in the same order; yields after every
// entry and after every late call.
template <class TReceiver, class Fn>
void CallReceiversVisibleFirst(const IVUpdateDistributor::ReceiverMap& receivers, Fn&& fn)
{
    std::vector<TReceiver*> hidden;
    for (const auto& [base, active] : receivers) {
        if (active) {
            if (auto* receiver = dynamic_cast<TReceiver*>(base)) {
                if (receiver->IsVisible())
                    fn(*receiver);
                else
                    hidden.push_back(receiver);
            }
        }
        Sleep(0);
    }
    for (TReceiver* receiver : hidden) {
        fn(*receiver);
        Sleep(0);
    }
}

} // namespace KezServerData
