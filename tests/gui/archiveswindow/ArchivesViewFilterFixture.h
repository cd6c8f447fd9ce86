/*
 * Hosts the archive tree in a real frame window so that tests can drive it and read back what it
 * shows. SetUp points the registry at files in a fresh temporary folder and clears the watched
 * folders. A test then calls Create, where the overridden panes managers put the test's own view
 * and inner frame in place and the view pointer is looked up. TearDown undoes this in turn:
 * window, queued jobs, options, registry provider. Files, options and registry values that a fill
 * should see have to be in place before the test calls FillTree.
 */
#pragma once

// The archive tree hosted in an archives window of the test's own, whose panes manager makes
// the tree's pane and the details pane; a registry file and a folder per test; archives
// written by the archive library.

#include "base/archives/VArchivesInterface.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Registry.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewDetails.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/platform/ui/WinApp.h"
#include "support/ArchiveJobs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace kez::test {

// The tree with the password dialogs answered by the test.
class CTestFilterView : public CVArchivesViewFilter
{
public:
    // These statics outlive the view, and neither SetUp nor TearDown resets them, so a test that
    // depends on them sets them first.
    static inline bool s_cancel = false;
    static inline std::wstring s_current;
    static inline std::wstring s_new;
    static inline std::vector<bool> s_asked;

    using CVArchivesViewFilter::HandleArchiveMessage;
    using CVArchivesViewFilter::OnFoundArchiveChanged;

protected:
    bool AskPasswords(bool askCurrent, std::wstring& current, std::wstring& entered) override
    {
        // Recorded before the cancel check, so a cancelled question is counted too.
        s_asked.push_back(askCurrent);
        if (s_cancel)
            return false;
        // The current password is written only when it was asked for; otherwise the caller's
        // string stays as it was.
        if (askCurrent)
            current = s_current;
        entered = s_new;
        return true;
    }
};

class CTestArchivesPanes : public CVArchivesDockablePanesManager
{
public:
    bool DoCreateDockablePanes(CFrameWndEx* frame) override
    {
        // The details pane is made only if the tree's pane succeeded, and either failure is
        // reported as false.
        return CreateFormPane<CTestFilterView>(frame, ePaneFilter, L"Archives", 39901, CSize(220, 300), 0) &&
               CreateFormPane<CVArchivesViewDetails>(frame, ePaneDetails, L"Details", 39902, CSize(220, 200), 0);
    }
};

// The content list's frame, without its bars unless asked for.
class CTestArchivesBars : public CVArchivesDockablePanesManagerToolBarAndStatusBar
{
public:
    bool DoCreateDockablePanes(CFrameWndEx* frame) override
    {
        // Without bars there is nothing to create, which counts as success and not as a failed
        // pane.
        return s_withBars ? CVArchivesDockablePanesManagerToolBarAndStatusBar::DoCreateDockablePanes(frame) : true;
    }
    // Set while a test's frame is made to give its content list the real bars.
    static inline bool s_withBars = false;
};

class CTestArchivesInner : public CVArchivesFrameInner
{
protected:
    CVDockablePanesManagerBase* CreateDockablePanesManager() override { return new (std::nothrow) CTestArchivesBars; }
};

class CTestArchivesFrame : public CVArchivesFrame
{
protected:
    CVDockablePanesManagerBase* CreateDockablePanesManager() override { return new (std::nothrow) CTestArchivesPanes; }
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        // Puts the test's inner frame in the client area, which is how the panes manager with the
        // optional bars comes into use.
        return CreateClientWith<CTestArchivesInner>(lpcs, pContext);
    }
};

class ArchivesViewFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestEnvironment::MakeTempDir("tree");
        const std::filesystem::path registry = dir / "registry";
        std::filesystem::create_directories(registry);
        // The path is captured by value because the provider is called long after SetUp has
        // returned.
        kez::win::SetRegistryFileProvider([registry](kez::win::RegistryRoot root) {
            return registry / (root == kez::win::RegistryRoot::CurrentUser ? "user.db" : "machine.db");
        });
        SetWatchedFolders({}, false, false);
    }

    void TearDown() override
    {
        // Null when the test never called Create or has already destroyed its window itself.
        if (frame)
            frame->DestroyWindow();
        frame = nullptr;
        // The jobs the tree queued end before the next test (and before the process exits).
        if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
            archives->Shutdown();
        SetWatchedFolders({}, false, false);
        // Comes last, so that any registry access in the steps above still reaches the test's
        // files.
        kez::win::SetRegistryFileProvider(nullptr);
    }

    // Creates the window; active windows answer the tree's jobs.
    void Create(bool active = true)
    {
        // A failed ASSERT leaves only this function; the test's body goes on.
        frame = new CTestArchivesFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0,
                                  nullptr));
        frame->ShowWindow(SW_SHOW);
        view = dynamic_cast<CTestFilterView*>(frame->GetViewFilter());
        ASSERT_NE(view, nullptr);
        frame->SetActive(active);
    }

    static void SetWatchedFolders(const std::vector<std::wstring>& folders, bool showEmpty, bool showMissing)
    {
        // Starts from a copy of the current options, so that only the folders and the two flags
        // change.
        COptionsArchivesGeneral options(*CKezDbManagerOptions::GetInstance()->GetOptionsArchivesGeneral());
        options.m_setWatchedFolders.clear();
        for (const std::wstring& folder : folders)
            options.m_setWatchedFolders.insert(folder);
        options.SetOptionValue<bool>(COptionsArchivesGeneral::idDoDisplayEmptyWatchedFolders, showEmpty);
        options.SetOptionValue<bool>(COptionsArchivesGeneral::idDoDisplayNotExistingWatchedFolders, showMissing);
        CKezDbManagerOptions::GetInstance()->SetOptionsArchivesGeneral(options);
    }

    // A folder below the test's folder, made.
    std::filesystem::path Folder(const std::string& name) const
    {
        const std::filesystem::path folder = dir / name;
        std::filesystem::create_directories(folder);
        return folder;
    }

    // An archive with one folder written by the library.
    static std::filesystem::path WriteArchive(const std::filesystem::path& path)
    {
        ArchiveContent content;
        content.model.paths.push_back(FolderRecord(CUUID(101), 1, "Scenes", CUUID()));
        EXPECT_TRUE(content.Write(path.string())) << path;
        return path;
    }

    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // return.
        std::ofstream(path, std::ios::binary) << text;
    }

    CVTreeCtrl& Tree() { return view->GetTree(); }

    std::vector<std::wstring> ChildTexts(HTREEITEM parent)
    {
        // Takes direct children only, in tree order, so comparing the result checks both order and
        // count.
        std::vector<std::wstring> texts;
        for (HTREEITEM child = Tree().GetChildItem(parent); child; child = Tree().GetNextSiblingItem(child))
            texts.push_back(Tree().GetItemText(child));
        return texts;
    }

    std::vector<std::wstring> RootTexts() { return ChildTexts(TVI_ROOT); }

    int Image(HTREEITEM item)
    {
        int image = -1;
        int selected = -1;
        Tree().GetItemImage(item, image, selected);
        return image;
    }

    static CFileFound File(const std::wstring& name, std::int64_t size = 1000, std::int64_t written = 1700000000)
    {
        // Describes a file without making one on disk. The three times lie 100 apart: written 10
        // gives created -90 and accessed 110, so files rank alike by each of them.
        CFileFound file;
        file.m_strName = name;
        file.m_i64Size = size;
        file.m_i64TimeWrite = written;
        file.m_i64TimeCreate = written - 100;
        file.m_i64TimeAccess = written + 100;
        return file;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    CWinApp app{L"archives test"};
    std::filesystem::path dir;
    CTestArchivesFrame* frame = nullptr;
    // Found by Create and usable only while the frame's window exists.
    CTestFilterView* view = nullptr;
};

} // namespace kez::test
