#pragma once

// The user settings kind: the rows of "kez_UserSettings" of any two servers, the user column
// shown by the user's name on each side's server and the category column by its name.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

class CServerDiffKezUserSettingsFrame : public CServerDiffRQLTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffKezUserSettingsFrame)

public:
    static constexpr const wchar_t* kKindName = L"kez user settings";

    CServerDiffKezUserSettingsFrame();
    ~CServerDiffKezUserSettingsFrame() override;

    // Both sides servers, paired or not.
    bool IsComparisonSupported(CRetrieveRQLDataThreadManager* left, CRetrieveRQLDataThreadManager* right) override;
    // Every column of every row of "kez_UserSettings".
    void GetSelectStatement(std::string& statement) override;
    const CRuntimeClass* GetViewRuntimeClass() override;
    // "UserID" becomes "User" with the side's user names, "CategoryID" "Category" with the
    // category names, both left-aligned.
    void AdjustColumns(std::vector<SVListCtrlColumn>& columns, CRetrieveRQLDataThreadManager& manager) override;
    // The same for a side's server id, for the retrieve threads and tests.
    static void AdjustColumnsForServer(std::vector<SVListCtrlColumn>& columns, std::uint16_t serverId);
};
