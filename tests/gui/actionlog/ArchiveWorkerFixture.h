#pragma once

// An archive written by the library in a temporary folder for the archive workers' cases:
// three folders and a project, a file linked into a folder and the project, a file that
// refers to it and a file deep down; optionally protected. The archives window's password
// memory is played by a map.

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezarchive/ArchiveFixture.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VPWD.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::actionlog::test {

class CPlayedArchivePasswords : public kez::shell::IArchivePasswords
{
public:
    bool IsAvailable() override { return true; }
    bool HasArchivePassword(const std::wstring& path) override { return remembered.count(path) != 0; }
    bool GetArchivePassword(const std::wstring& path, CVPWD& password) override
    {
        const auto it = remembered.find(path);
        password = it != remembered.end() ? it->second : CVPWD();
        return it != remembered.end();
    }
    void SetArchivePassword(const std::wstring& path, const CVPWD& password) override { remembered[path] = password; }

    std::map<std::wstring, CVPWD> remembered;
};

class ArchiveWorkerFixture : public kez::test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        dir = kez::test::TestEnvironment::MakeTempDir("archive-worker");
    }
    void TearDown() override
    {
        std::vector<CDlgActionLog*> windows;
        for (const std::string& name : workerTypes) {
            windows.clear();
            CDlgActionLog::FindByWorkerType(name, windows);
            for (CDlgActionLog* window : windows) {
                window->WaitForProcessingEnd();
                window->DestroyWindow();
            }
        }
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
        AppFixture::TearDown();
    }

    SFilePathParts ArchivePath(const char* name = "studio.kza") const
    {
        return SFilePathParts((dir).wstring(), std::filesystem::path(name).wstring(), true);
    }
    std::string FullPath(const char* name = "studio.kza") const { return (dir / name).string(); }

    // The fixture archive at name; a password protects it.
    void WriteArchive(const char* name = "studio.kza", const char* password = nullptr)
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.LoadModel(fixture.Model()));
        ASSERT_TRUE(archive.SetUnitData(fixture.linked, 0, fixture.unit0));
        ASSERT_TRUE(archive.SetUnitData(fixture.linked, 1, fixture.unit1));
        ASSERT_TRUE(archive.SetUnitData(fixture.linked, 2, fixture.unit2));
        if (password) {
            ASSERT_TRUE(archive.SetCrypted(password));
        }
        ASSERT_TRUE(archive.Save(FullPath(name).c_str())) << archive.GetLastErrorStr();
    }

    // A row of the archive's content list; folder, when given, is where it was listed.
    static std::unique_ptr<CRowFiles> Row(const CUUID& uuid, const std::wstring& name, unsigned short type,
                                          const CUUID* folder = nullptr)
    {
        auto row = std::make_unique<CRowFiles>(0, uuid, name, type, 100, false);
        if (folder)
            row->AddFolderUUID(*folder);
        return row;
    }

    // Starts a run and waits for its end.
    static bool Run(CDlgActionLog& window)
    {
        window.OnAction();
        return kez::ui::test::RunLoopUntil(
            [&] { return !window.IsRunning() && window.GetCancelButton().IsWindowEnabled(); }, 15000);
    }
    static std::wstring Info(const CDlgActionLog& window, std::size_t entry)
    {
        return window.GetEntryAt(entry)->GetText(CDlgActionLog::eColInfo);
    }
    static std::wstring ErrorCode(const CDlgActionLog& window, std::size_t entry)
    {
        return window.GetEntryAt(entry)->GetText(CDlgActionLog::eColErrorCode);
    }
    static CDlgActionLog::EStatus Status(const CDlgActionLog& window, std::size_t entry)
    {
        return window.GetEntryAt(entry)->GetStatus();
    }

    kez::test::ArchiveFixture fixture;
    std::filesystem::path dir;
    kez::test::MessageBoxResponder boxes;
    std::vector<std::string> workerTypes;
};

} // namespace kez::actionlog::test
