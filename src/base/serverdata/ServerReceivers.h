#pragma once

// Adding and removing receivers of a server's notifications: the receiver joins the receiver
// set of one of the server's distributors (row and file changes; users, groups, keywords or
// types; messages), taken from the installed servers-data registry.

#include <cstddef>

class IVUpdateReceiver;

namespace KezServerData {

enum class EReceiverSet
{
    UpdateInDBEngine,
    UserChanged,
    GroupChanged,
    KeywChanged,
    TypeChanged,
    Message,
};

// With checkRegistered, true at once when the receiver is already in the set; otherwise the
// distributor's AddReceiver (false for a receiver already there). False without a registry,
// a server id or data for it.
bool AddReceiver(EReceiverSet set, const unsigned short* serverId, IVUpdateReceiver* receiver, bool active,
                 std::size_t* activeCount, bool checkRegistered);
bool RemoveReceiver(EReceiverSet set, const unsigned short* serverId, IVUpdateReceiver* receiver,
                    std::size_t* activeCount);

} // namespace KezServerData
