#pragma once

// Where a window that compares two servers starts its left server list.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/CbServerBase.h"

#include <cstdint>
#include <map>

// The entry to start on: the first main server that is the deploy partner of another
// logged-in server, else the first main server, else the first entry. serverOf gives an
// entry's server (null ends the walk with the best entry found so far); typeOf and isPartner
// answer for a server and a pair.
template <class ServerOf, class TypeOf, class IsPartner>
int ChooseServerPairStart(CCbServerI& list, ServerOf serverOf, TypeOf typeOf, IsPartner isPartner)
{
    const std::map<std::uint16_t, CKezDbServer*> connected = CKezDbServers::GetConnectedServers();
    int firstMain = -1;
    int mainPartner = -1;
    for (int index = 0; index < list.GetCount() && mainPartner < 0; ++index) {
        CKezDbServer* server = serverOf(list.GetServerOfItem(index));
        if (!server)
            break;
        if (typeOf(*server) != CKezDbI::eServerTypeMain)
            continue;
        if (firstMain < 0)
            firstMain = index;
        for (const auto& [id, other] : connected) {
            if (other && other != server && isPartner(*server, *other)) {
                mainPartner = index;
                break;
            }
        }
    }
    return mainPartner >= 0 ? mainPartner : firstMain >= 0 ? firstMain : 0;
}
