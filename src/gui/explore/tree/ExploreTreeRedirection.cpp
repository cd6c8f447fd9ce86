/*
 * Keeps the icon of a server's root item in step with its redirection: MarkServerRedirection finds
 * the root through the server id, and GetRootImageOfServer picks the image from the cluster state.
 */
#include "gui/explore/tree/ExploreViewServersAndFolders.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"

int CVExploreViewServersAndFolders::GetRootImageOfServer(const CKezDbI& server)
{
    // The fields stay at 0xFFFF when the library gives no cluster state.
    CVDBConstants::CLUSTER_STATE state;
    state.firstRole = static_cast<std::int16_t>(0xFFFF);
    state.secondRole = static_cast<std::int16_t>(0xFFFF);
    state.linkState = static_cast<std::int16_t>(0xFFFF);
    if (!server.IsRedirected(&state))
        return kImageServer;
    // Only firstRole decides: 4 gives the replication image whatever secondRole and linkState
    // hold, and the preset 0xFFFF falls through to the plain one.
    if (state.firstRole == 3)
        return kImageServerRedirectedMain;
    if (state.firstRole == 4)
        return kImageServerRedirectedReplication;
    return kImageServer;
}

bool CVExploreViewServersAndFolders::MarkServerRedirection(CKezDbServer* server)
{
    if (!ChangeRedirectedIndicator(server))
        return false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::uint16_t id = servers ? servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server)) : 0;
    // The default CUUID addresses the server's root, not an item below it.
    HTREEITEM root = id != 0 ? GetItemOfServerAndUUID(id, CUUID()) : nullptr;
    if (!root)
        return false;
    const int image = GetRootImageOfServer(*server);
    int current = -1;
    int selected = -1;
    // Nothing is redrawn when both images already match, yet the result is true.
    if (m_TcServersAndFolders.GetItemImage(root, current, selected) && current == image && selected == image)
        return true;
    m_TcServersAndFolders.SetItemImage(root, image, image);
    return true;
}
