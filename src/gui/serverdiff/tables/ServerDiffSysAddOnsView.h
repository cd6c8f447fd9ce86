#pragma once

// A difference list of ServerDiffSysAddOns's tab.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

class CServerDiffSysAddOnsView : public CServerDiffRQLTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffSysAddOnsView)

public:
    std::string GetTableName() override;
};
