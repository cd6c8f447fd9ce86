#pragma once

// Reaching the archive tree's file commands that its own menu starts, and ending label
// edits as the user would.

#include "ArchivesViewFilterFixture.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetHeader.h"
#include "support/MessageBoxResponder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTreeView>

#include <filesystem>
#include <set>
#include <string>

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

class ArchivesFileCommandsTest : public ArchivesViewFilterTest
{
protected:
    void TearDown() override
    {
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

    // The archive is made busy for a window of the test, as a running job would.
    void MarkInUse(const SFilePathParts& archive)
    {
        const CVJobArchiveGetHeader job(archive, m_busyWindow.Hwnd());
        ASSERT_TRUE(CVArchivesInterface::GetInstance()->AddJob(&job));
        ASSERT_TRUE(CVArchivesInterface::GetInstance()->IsArchiveInUse(archive));
    }

    HTREEITEM FolderItem(const std::filesystem::path& folder) { return view->FindFolderItem(folder.wstring()); }
    HTREEITEM ArchiveItem(const std::filesystem::path& path)
    {
        return view->FindArchiveItem(FolderItem(path.parent_path()), path.stem().wstring());
    }

    MessageBoxResponder boxes;
    JobReceiver m_busyWindow;
};

} // namespace kez::test
