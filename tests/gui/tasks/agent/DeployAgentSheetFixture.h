/*
 * Lets tests open full or local deploy-agent sheets and read or change their controls by id, with
 * a fake standing in for the installed agent. SetUp puts the fake in place and remembers the agent
 * it replaces; TearDown closes what is still open and then puts that agent back. Show records the
 * window handles that TearDown and AllClosed work from, so a sheet opened without it isn't closed
 * by the fixture. Tests steer the fake through its public fields, which must be set before the
 * code under test asks for them.
 */
#pragma once

// Deploy-agent sheets built as the application builds them, shown modeless on the test
// platform; message boxes are answered and recorded.

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/tasks/agent/PropPageDeployAgentConfigure.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <ace/INET_Addr.h>

#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

namespace kez::tasks::test {

// The version of an agent of today.
inline const DBVERSION kCurrentVersion(2, 3, 0, 0, false);

// The agent installed in a test folder.
class CFakeLocalDeployAgent : public kez::shell::ILocalDeployAgent
{
public:
    // The folder is filled in even when the agent counts as not installed, so callers have to go
    // by the return value. A null pointer asks for the state alone.
    bool IsInstalled(std::wstring* folder) override
    {
        if (folder != nullptr)
            *folder = m_folder;
        return m_installed;
    }
    // Joins the names without a separator, so m_folder has to end in a slash.
    std::wstring GetServiceExecutable() override { return m_installed ? m_folder + L"qzagent" : std::wstring(); }

    std::wstring m_folder;
    bool m_installed = false;
};

class DeployAgentSheetTest : public ::testing::Test
{
protected:
    using Sheet = CPropSheetDeployAgent;
    using Page = CPropPageDeployAgentConfigure;
    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    void SetUp() override { m_previousAgent = kez::shell::SetLocalDeployAgent(&agent); }
    // Works on handles, not on sheet pointers, because a test may have destroyed its sheet
    // already; IsWindow skips those. The loop then runs until the windows are gone, and the fake
    // is taken out last so that closing sheets can still reach it.
    void TearDown() override
    {
        for (const HWND hwnd : m_opened)
            if (::IsWindow(hwnd))
                if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
                    sheet->DestroyWindow();
        kez::ui::test::RunLoopUntil([&] { return AllClosed(); }, 2000);
        kez::shell::SetLocalDeployAgent(m_previousAgent);
    }

    static std::wstring Upper(std::wstring text)
    {
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        return text;
    }
    static std::wstring LocalName() { return Upper(GetLocalComputerName()); }

    // The properties a running agent of that name and version answers with.
    static SDeployAgentProperties Properties(const std::wstring& name, const DBVERSION& version,
                                             const SDeployAgentConfiguration& config = SDeployAgentConfiguration())
    {
        // The name travels in the text of the general statistics, and the version is the first of
        // three; the other two stay default.
        SDeployAgentProperties properties;
        properties.statistics.general.text = name;
        properties.configuration = config;
        properties.versionInfo = SDeployAgentVersionInfo(version, DBVERSION(), DBVERSION());
        return properties;
    }

    // Returns null when the sheet couldn't be made or its window couldn't be created, so tests
    // assert the result before using it.
    Sheet* Show(Sheet* sheet)
    {
        if (sheet == nullptr || !sheet->Create(nullptr))
            return nullptr;
        m_opened.push_back(sheet->GetSafeHwnd());
        return sheet;
    }
    // Opens on the statistics page unless told otherwise; call ShowConfigure before working with
    // the configuration controls.
    Sheet* OpenFull(const SDeployAgentProperties& properties, UINT firstPage = Sheet::ePageStatistics)
    {
        return Show(Sheet::MakeFull(nullptr, 0, ACE_INET_Addr(19393, "127.0.0.1"), properties, firstPage));
    }
    Sheet* OpenLocal(const SDeployAgentConfiguration& config, const std::vector<SDeployAgentServer>& servers = {})
    {
        return Show(Sheet::MakeLocal(nullptr, 0, config, servers));
    }
    // The configuration page, shown.
    static Page& ShowConfigure(Sheet& sheet)
    {
        sheet.SetActivePage(sheet.GetConfigurePage());
        return *sheet.GetConfigurePage();
    }

    // A missing control reads as empty text, just like an empty one.
    static std::wstring Text(CWnd& parent, int id)
    {
        std::wstring text;
        if (CWnd* control = parent.GetDlgItem(id))
            control->GetWindowText(text);
        return text;
    }
    // Sends no command of its own, unlike Check, and does nothing if the control is missing.
    static void Type(CWnd& parent, int id, const std::wstring& text)
    {
        if (CWnd* control = parent.GetDlgItem(id))
            control->SetWindowText(text.c_str());
    }
    // Sets the check box and tells the page as a click does.
    static void Check(CWnd& parent, int id, bool checked)
    {
        auto* box = dynamic_cast<CCheckButton*>(parent.GetDlgItem(id));
        // A failed ASSERT leaves this helper but not the calling test, which carries on with the
        // box unchanged.
        ASSERT_NE(box, nullptr);
        box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        // SetCheck changes the box without a click notification, so the command with code 0,
        // BN_CLICKED, is sent by hand.
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    // A missing label, or one of another type, also counts as not red.
    static bool IsRed(CWnd& parent, int id)
    {
        auto* label = dynamic_cast<CLabel*>(parent.GetDlgItem(id));
        return label != nullptr && label->GetTextColor() == Page::kChangedColor;
    }
    static bool IsEnabled(CWnd& parent, int id)
    {
        CWnd* control = parent.GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }
    // The Apply button belongs to the sheet and not to the page, so it is looked up there.
    static bool IsApplyEnabled(Sheet& sheet) { return IsEnabled(sheet, ID_APPLY_NOW); }

    bool AllClosed() const
    {
        for (const HWND hwnd : m_opened)
            if (::IsWindow(hwnd))
                return false;
        return true;
    }

    CFakeLocalDeployAgent agent;
    kez::test::MessageBoxResponder boxes;

private:
    kez::shell::ILocalDeployAgent* m_previousAgent = nullptr;
    std::vector<HWND> m_opened;
};

} // namespace kez::tasks::test
