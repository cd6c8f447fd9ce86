#pragma once

// The check-server utility over the embedded server "Studio": the console logged in as the
// Administrator (or as "paul" of the group "Artists" when a case sets consoleUser before
// SetUp), a folder "work", and functions that open the dialog and fill its lists with rows as
// the threads would give them.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/deploy/xml/DbErrorDetailValue.h"
#include "base/platform/engineapi/BytesUnit.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/monitor/checkserver/CheckResultTexts.h"
#include "gui/monitor/checkserver/DlgCheckServerUtility.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::checkserver::test {

class CheckDialogTest : public kez::test::StudioServerTest
{
protected:
    static constexpr std::uint16_t kTypeImage = 60;

    CheckDialogTest() : StudioServerTest("check dialog test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "work", 1, folder, error)) << error.GetText();
    }

    void TearDown() override
    {
        CDlgCheckServerUtility::SetExportPathChooser({});
        if (CDlgCheckServerUtility* open = CDlgCheckServerUtility::FindOpen())
            open->DestroyWindow();
        // No broken precondition on the way.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        StudioServerTest::TearDown();
    }

    // Opens the dialog for the console's server without the opening's tests; with
    // readVersion it knows the server's version as after a check.
    CDlgCheckServerUtility& Open(bool readVersion = true)
    {
        auto* window = new CDlgCheckServerUtility(nullptr, serverId);
        EXPECT_NE(window->GetSafeHwnd(), nullptr);
        if (readVersion)
            window->PrepareCbCheckFoldersAccordingToDBVersion();
        return *window;
    }

    // A check error row about a new object of that kind and error code, as the check thread
    // makes it.
    std::unique_ptr<CRowFilesForVListCtrlCoIS>
    Row(const std::wstring& name, int kind, const CVDBConstants::DBERROR::Detail& detail = {}, std::uint64_t size = 10)
    {
        auto row =
            std::make_unique<CRowFilesForVListCtrlCoIS>(serverId, CUUID(++nextId), name, kTypeImage, size, false);
        row->SetOrAddValue(kColErrorText, AD<std::wstring>(L"error of " + name));
        row->SetOrAddValue(kColErrorCode, AD<SDbErrorDetail>(SDbErrorDetail{detail, 0}));
        row->SetOrAddValue(kColKindOfCheck, AD<int>(kind));
        return row;
    }

    // Adds the row as the coordinator's message of that kind does.
    CRowFilesForVListCtrlCoIS* Add(CDlgCheckServerUtility& window, std::unique_ptr<CRowFilesForVListCtrlCoIS> row,
                                   WPARAM messageKind = 4)
    {
        CRowFilesForVListCtrlCoIS* raw = row.release();
        window.AddCheckRow(raw, messageKind, true);
        return raw;
    }

    // Marks the row as the error-fixing thread leaves it.
    static void Tried(CRowFilesForVListCtrlCoIS& row, bool fixed)
    {
        row.SetOrAddValue(kColFixed, AD<bool>(fixed));
        if (!fixed) {
            row.SetOrAddValue(kColFixErrorCode, AD<SDbErrorDetail>(SDbErrorDetail{{1, 2, 3, 4}, 0}));
            row.SetOrAddValue(kColFixErrorText, AD<std::wstring>(L"no way"));
        }
    }

    static void Select(CVListCtrl& list, std::initializer_list<std::uint64_t> indices)
    {
        list.DeselectAllRows();
        for (std::uint64_t index : indices)
            list.SelectRowAt(index, false, false);
        QCoreApplication::processEvents();
    }

    static bool Enabled(CWnd& control) { return control.IsWindowEnabled() != FALSE; }

    // A picture of the folder ("work" unless given) with content written to it.
    CUUID AddFileWithContent(const CUUID& in, const std::string& name)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kTypeImage;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, in, {file}, uuids, error)) << error.GetText();
        if (uuids.empty())
            return CUUID();
        const std::string text = name + " content";
        const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
        EXPECT_TRUE(engine->WriteContent(admin, uuids.front(), kez::engine::MakeBytesReader(bytes), error))
            << error.GetText();
        return uuids.front();
    }
    CUUID AddFileWithContent(const std::string& name) { return AddFileWithContent(folder, name); }

    static std::wstring Text(const CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }

    CUUID folder;
    std::uint32_t nextId = 1000;
};

} // namespace kez::checkserver::test
