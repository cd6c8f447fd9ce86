#pragma once

// One list of the user settings kind. Before a copy writes a row it translates the row's
// user to the target server's user of the same name (CUserSettingsUserMapping), asking the
// operator where that is not plain; each view keeps its own mapping for one copy run.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"
#include "gui/serverdiff/usersettings/UserSettingsUserMapping.h"

#include <memory>

class CServerDiffKezUserSettingsView : public CServerDiffRQLTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffKezUserSettingsView)

public:
    CServerDiffKezUserSettingsView();
    ~CServerDiffKezUserSettingsView() override;

    void OnInitialUpdate() override;
    // The start of a copy: a new mapping with no remembered answers.
    void OnBeforeDDC(UINT command, std::uint16_t source, std::uint16_t target) override;
    std::string GetTableName() override;
    bool PrepareRowForCopy(CRow& copy, std::uint16_t source, std::uint16_t target) override;

    kez::serverdiff::CUserSettingsUserMapping& GetUserMapping() { return m_mapping; }
    // Tests replace the console's servers; null restores them.
    void SetServers(kez::serverdiff::IUserSettingsServers* servers);

private:
    kez::serverdiff::CUserSettingsConsoleServers m_consoleServers;
    kez::serverdiff::CUserSettingsUserMapping m_mapping;
};
