#pragma once

// A window's server list joined with its server combo box: attaching a server adds its entry,
// detaching removes it.

#include "gui/controls/CbServerBase.h"
#include "gui/controls/KezDbServerListForControlsBase.h"

class CKezDbServerListForCbServer : public CKezDbServerListForControlsBase, public CCbServerBase
{
public:
    // comboBox may be null and set later (toolbars).
    CKezDbServerListForCbServer(CCbServerI* comboBox, bool doCallOnPostAttachServer, bool doCallOnPreDetachServer,
                                bool doCallOnBeforeChangingServer, bool supportAllServers);
    ~CKezDbServerListForCbServer() override;

protected:
    bool PostAttachServer(CKezDbServer* server, bool select) override;
    bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll) override;
};
