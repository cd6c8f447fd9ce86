#pragma once

// Reaching the archive tree's file commands that its own menu starts, and ending label
// edits as the user would.

#include "ArchivesViewFilterFixture.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/archives/VArchivesInterface.h"
#include "support/MessageBoxResponder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

class CVArchivesViewFilterTestPeer
{
public:
    static void AddWatchedFolderWithDialog(CVArchivesViewFilter& view) { view.AddWatchedFolderWithDialog(); }
    static void SwitchWatchedFolder(CVArchivesViewFilter& view, HTREEITEM item, bool keepOptions)
    {
        view.SwitchWatchedFolder(item, keepOptions);
    }
    static bool NewArchive(CVArchivesViewFilter& view, HTREEITEM item) { return view.NewArchive(item); }
    static HTREEITEM InsertNewArchivePlaceholder(CVArchivesViewFilter& view, HTREEITEM item,
                                                 const std::wstring& proposal)
    {
        return view.InsertNewArchivePlaceholder(item, proposal);
    }
    static std::set<CVThreadFileOperation*>& Operations(CVArchivesViewFilter& view) { return view.m_setFileOperations; }
};

namespace kez::test {

struct SHeldJobGate
{
    std::atomic<bool> running{false};
    std::atomic<bool> released{false};
};

// A job that works on its archive until its gate is released or its thread is stopped.
class CHeldJob : public CVJobArchiveClonable<CHeldJob>
{
public:
    CHeldJob(const SFilePathParts& archive, HWND hWnd, std::shared_ptr<SHeldJobGate> gate)
        : CVJobArchiveClonable<CHeldJob>(archive, 1, hWnd, nullptr, false), m_gate(std::move(gate))
    {
    }
    CHeldJob(const CHeldJob&) = default;

    void Run() override
    {
        m_gate->running = true;
        while (!m_gate->released && m_pOwner != nullptr && !m_pOwner->ShouldStopJob())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::shared_ptr<SHeldJobGate> m_gate;
};

class ArchivesFileCommandsTest : public ArchivesViewFilterTest
{
protected:
    void TearDown() override
    {
        ReleaseInUse();
        if (frame)
            FinishEdit(nullptr);
        CVArchivesInterface::GetInstance()->Shutdown();
        ArchivesViewFilterTest::TearDown();
    }

    static SFilePathParts Parts(const std::filesystem::path& path)
    {
        SFilePathParts parts;
        parts.SetFullPath(path.wstring(), true, nullptr);
        return parts;
    }

    // Ends the running label edit with the text (null: cancelled); false without one.
    bool FinishEdit(const std::wstring* text)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* editor = Tree().GetView() ? Tree().GetView()->findChild<QLineEdit*>() : nullptr;
        if (!Tree().IsEditing())
            return false;
        if (text != nullptr && editor != nullptr)
            editor->setText(QString::fromStdWString(*text));
        Tree().EndEditLabelNow(text == nullptr);
        return !Tree().IsEditing();
    }
    bool FinishEdit(const std::wstring& text) { return FinishEdit(&text); }

    // A job of a window of the test works on the archive until released (or stopped).
    void MarkInUse(const SFilePathParts& archive)
    {
        const CHeldJob job(archive, m_busyWindow.Hwnd(), m_gate);
        ASSERT_TRUE(CVArchivesInterface::GetInstance()->AddJob(&job));
        ASSERT_TRUE(ui::test::RunLoopUntil([&] { return m_gate->running.load(); }));
        ASSERT_TRUE(CVArchivesInterface::GetInstance()->IsArchiveBusy(archive));
    }
    void ReleaseInUse() { m_gate->released = true; }

    HTREEITEM FolderItem(const std::filesystem::path& folder) { return view->FindFolderItem(folder.wstring()); }
    HTREEITEM ArchiveItem(const std::filesystem::path& path)
    {
        return view->FindArchiveItem(FolderItem(path.parent_path()), path.stem().wstring());
    }

    MessageBoxResponder boxes;
    JobReceiver m_busyWindow;
    std::shared_ptr<SHeldJobGate> m_gate = std::make_shared<SHeldJobGate>();
};

} // namespace kez::test
