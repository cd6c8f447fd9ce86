#pragma once

// A difference list of ServerDiffKezVRStudioSetups's tab.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

class CServerDiffKezVRStudioSetupsView : public CServerDiffRQLTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffKezVRStudioSetupsView)

public:
    std::string GetTableName() override;
};
