#pragma once

// The kind that compares the VR studio setups of any two servers: the whole table, matched by row UUID.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

class CServerDiffKezVRStudioSetupsFrame : public CServerDiffRQLTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffKezVRStudioSetupsFrame)

public:
    CServerDiffKezVRStudioSetupsFrame();

    // Any two servers; only an archive side is not compared.
    bool IsComparisonSupported(CRetrieveRQLDataThreadManager* left, CRetrieveRQLDataThreadManager* right) override;
    void GetSelectStatement(std::string& statement) override;
    const CRuntimeClass* GetViewRuntimeClass() override;
};
