#pragma once

// A window's server list joined with its users tree: attaching a server adds the server's
// subtree, detaching removes it. The window derives from it and reaches the tree's
// operations as its own.

#include "gui/controls/KezDbServerListForControlsBase.h"
#include "gui/controls/TcUserBase.h"

class CKezDbServerListForTcUser : public CKezDbServerListForControlsBase, protected CTcUserBase
{
public:
    CKezDbServerListForTcUser(CTreeCtrl* tree, bool the_bDoCallOnPostAttachServer, bool the_bDoCallOnPreDetachServer,
                              bool onlineOnly, bool removeEmptyGroups, bool removeEmptyServers,
                              bool the_bDoCallOnAfterChangingServer, bool the_bDoCallOnBeforeChangingServer);
    ~CKezDbServerListForTcUser() override;

    using CTcUserBase::GetCurrentServer;

protected:
    // Only the first server attached to an empty tree is selected.
    bool PostAttachServer(CKezDbServer* server, bool select) override;
    // Another server is selected only when the server was the tree's current one; the
    // window's own hook runs after the removal.
    bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll) override;
};
