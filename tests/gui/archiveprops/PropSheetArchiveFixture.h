#pragma once

// Archive property sheets over archives written by the tests, with the archive jobs running
// on their job threads. Message boxes are answered and recorded.

#include "ListCellText.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/kezarchive/KzaTestModel.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/controls/VListCtrl.h"
#include "support/ArchiveJobs.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace kez::archiveprops::test {

class PropSheetArchiveFixture : public ::testing::Test
{
protected:
    using Sheet = CVPropSheetArchive;

    void TearDown() override
    {
        for (const HWND hwnd : m_opened)
            if (::IsWindow(hwnd))
                if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
                    sheet->DestroyWindow();
        kez::ui::test::RunLoopUntil([&] { return AllClosed(); }, 2000);
        if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
            archives->Shutdown();
    }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    SFilePathParts Parts(const std::string& name) const
    {
        return SFilePathParts(dir.wstring(), std::filesystem::path(name).wstring(), true);
    }

    // The full model of the archive tests, with a password item and an item of an unknown
    // type in its extended header.
    static kez::kza::ArchiveModel FullModel()
    {
        kez::kza::ArchiveModel model = kez::test::kza::FullModel();
        model.extHeader.push_back({2, "password", "s3cret", 0});
        model.extHeader.push_back({7, "odd", "value", 0});
        return model;
    }
    void WriteFull(const std::string& name, kez::kza::ArchiveModel model = FullModel())
    {
        ASSERT_TRUE(kez::test::kza::WriteNew(PathOf(name), model));
    }

    Sheet* Open(const std::string& name, int page = 0)
    {
        Sheet* sheet = Sheet::Open(Parts(name), nullptr, page);
        if (sheet)
            m_opened.push_back(sheet->GetSafeHwnd());
        return sheet;
    }
    // Until the segment job's results (or its failure) are in.
    static bool WaitDone(Sheet& sheet)
    {
        return kez::ui::test::RunLoopUntil([&] { return sheet.HasFlag(Sheet::kGotSegments) || sheet.HasLoadFailed(); },
                                           15000);
    }
    static bool Show(Sheet& sheet, int page)
    {
        return sheet.SetActivePage(page) != FALSE && sheet.GetPage(page)->GetSafeHwnd() != nullptr;
    }
    bool AllClosed() const
    {
        for (const HWND hwnd : m_opened)
            if (::IsWindow(hwnd))
                return false;
        return true;
    }

    static std::wstring Text(CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }
    static std::wstring Text(CWnd& page, UINT id)
    {
        CWnd* control = page.GetDlgItem(static_cast<int>(id));
        return control ? Text(*control) : L"<none>";
    }
    static bool IsShown(CWnd& control) { return control.GetWidget() && !control.GetWidget()->isHidden(); }
    static std::vector<std::wstring> Column(CVListCtrl& list, std::int32_t column)
    {
        std::vector<std::wstring> texts;
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            texts.push_back(Cell(list, i, column));
        return texts;
    }

    std::filesystem::path dir = kez::test::TestEnvironment::MakeTempDir("archsheet");
    kez::test::MessageBoxResponder boxes;
    std::vector<HWND> m_opened;
};

} // namespace kez::archiveprops::test
