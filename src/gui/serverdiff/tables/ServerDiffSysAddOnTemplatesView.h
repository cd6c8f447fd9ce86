#pragma once

// A difference list of ServerDiffSysAddOnTemplates's tab.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

class CServerDiffSysAddOnTemplatesView : public CServerDiffRQLTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffSysAddOnTemplatesView)

public:
    std::string GetTableName() override;
};
