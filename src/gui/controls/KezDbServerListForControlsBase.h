#pragma once

// A server list whose servers are shown in a server control: a second level of hooks
// around adding a server to the control and taking it out.

#include "gui/controls/KezDbServerList.h"

class CKezDbServerListForControlsBase : public CKezDbServerList
{
public:
    CKezDbServerListForControlsBase(bool the_bDoCallPostAttachServer, bool the_bDoCallPreDetachServer,
                                    bool the_bDoCallOnPostAttachServer, bool the_bDoCallOnPreDetachServer);
    ~CKezDbServerListForControlsBase() override;

protected:
    // After the server was added to the control.
    virtual bool OnPostAttachServer(CKezDbServer* server);
    // When the server is taken out of the control.
    virtual bool OnPreDetachServer(CKezDbServer* server);
    // After a server's entry left a combo box; does nothing here.
    virtual void OnPostRemoveServerFromCb(CKezDbServer* server);

    const bool the_bDoCallOnPostAttachServer;
    const bool the_bDoCallOnPreDetachServer;
};
