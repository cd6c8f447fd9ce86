#pragma once

// A small archive written per case: a folder "work" and a project "show" at the top, a file
// "scene.scn" listed in both, with keywords, history entries of every kind, add-ons, owner
// and users, and a second file "notes.txt" in the folder. Sheets are opened as the shell's
// callers open them and closed at the end of the case.

#include "base/abstractdata/ArchiveRowTexts.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/VArchivesInterface.h"
#include "gui/archiveprops/PropSheetArchiveFile.h"
#include "support/ArchiveJobs.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kez::archiveprops::test {

class PropSheetArchiveFileFixture : public ::testing::Test
{
protected:
    static constexpr std::uint16_t kTypeScene = 48;

    const CUUID folder{0x101};
    const CUUID project{0x102};
    const CUUID scene{0x201};
    const CUUID notes{0x202};

    void SetUp() override
    {
        dir = kez::test::TestEnvironment::MakeTempDir("fileprops");
        archive = SFilePathParts(dir.wstring(), L"set.kza", true);
    }
    void TearDown() override
    {
        for (const auto& [hwnd, sheet] : opened)
            if (::IsWindow(hwnd) && sheet)
                sheet->DestroyWindow();
        opened.clear();
        if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
            archives->Shutdown();
    }

    kez::test::ArchiveContent Content() const
    {
        kez::test::ArchiveContent content;
        content.model.users = {{2, "jane", 0}, {3, "paul", 0}};
        content.model.keywords = {{1, "beta", 0}, {2, "Alpha", 0}, {3, "gamma", 0}};
        content.model.paths.push_back(kez::test::FolderRecord(folder, 1, "work", CUUID()));
        content.model.paths.push_back(kez::test::FolderRecord(project, 2, "show", CUUID()));
        kez::kza::FileHeaderRecord file = kez::test::FileRecord(scene, kTypeScene, "scene.scn", 124562, folder);
        file.typeName = "Scene";
        file.names.push_back({"scene.scn", project, 0});
        file.rights = 0x113; // user read and write, group read, world read
        file.keywords = {1, 2, 3};
        file.addonsXml = "<a n=\"Rating\"><en><e n=\"Stars\"><v>4</v></e><e n=\"Note\"/></en></a>";
        // Oldest first: created by paul, changed by jane, then by a user the table lacks.
        file.history = {
            {1700000000, {0, 0}, 3, 0x10000000, "app=Studio;ver=1.2.3.4"},
            {1700000500, {0x0A1B2C3D, 0x4E5F6071}, 2, 0x3, "archive=A;server=S;x"},
            {1700000900, {0, 1}, 9, 0x70000000, ""},
        };
        content.model.files.push_back(file);
        kez::kza::FileHeaderRecord text = kez::test::FileRecord(notes, 4, "notes.txt", 10, folder);
        text.typeName = "Text";
        content.model.files.push_back(text);
        return content;
    }
    void WriteArchive() { ASSERT_TRUE(Content().Write(std::filesystem::path(archive.GetFullPath()).string())); }

    // A row of the archive as the archives window lists it.
    static std::unique_ptr<CRowFiles> Row(const CUUID& uuid, const std::wstring& name, unsigned short type,
                                          const std::wstring& typeName)
    {
        auto row = std::make_unique<CRowFiles>(0, uuid.GetGUID(), name, type, 0, false);
        SetArchiveTypeNameText(*row, typeName);
        SetArchiveOwnerText(*row, L"jane");
        return row;
    }
    std::unique_ptr<CRowFiles> SceneRow() const { return Row(scene, L"scene.scn", kTypeScene, L"Scene"); }
    std::unique_ptr<CRowFiles> FolderRow() const { return Row(folder, L"work", 1, L"Folder"); }

    CVPropSheetArchiveFile* Open(const std::vector<const CRowFiles*>& rows, const SFilePathParts* path = nullptr)
    {
        CVPropSheetArchiveFile* sheet = CVPropSheetArchiveFile::Display(path ? path : &archive, rows, L"", nullptr);
        if (sheet)
            opened.emplace_back(sheet->GetSafeHwnd(), sheet);
        return sheet;
    }
    // Until the properties arrived and every job of the sheet has ended.
    static bool WaitForProperties(CVPropSheetArchiveFile& sheet)
    {
        return kez::ui::test::RunLoopUntil([&] { return sheet.HasFileProp() && sheet.GetPendingJobs() == 0; });
    }
    static bool WaitForJobs(CVPropSheetArchiveFile& sheet)
    {
        return kez::ui::test::RunLoopUntil([&] { return sheet.GetPendingJobs() == 0; });
    }
    template <class Page> static Page* PageOf(CVPropSheetArchiveFile& sheet)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto* page = dynamic_cast<Page*>(sheet.GetPage(i)))
                return page;
        return nullptr;
    }
    template <class Page> static Page* Activate(CVPropSheetArchiveFile& sheet)
    {
        Page* page = PageOf<Page>(sheet);
        if (page)
            sheet.SetActivePage(page);
        return page;
    }
    static std::wstring TextOf(CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }

    kez::test::MessageBoxResponder boxes;
    std::filesystem::path dir;
    SFilePathParts archive;
    std::vector<std::pair<HWND, CVPropSheetArchiveFile*>> opened;
};

} // namespace kez::archiveprops::test
