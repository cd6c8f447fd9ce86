#include "gui/preparation/DlgPrepareRecursiveStuff.h"

#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/ServerCopyOptions.h"

#include "base/platform/kezdbi/VDBFD.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/preparation/PreparationFixture.h"
#include "support/MessageBoxResponder.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace kez::preparation::test {
namespace {

// The tree: folder F holding the file a and the folder S, S holding the file b; folder G
// holding the file g, which one case also links into F and S.
class DlgPrepareRecursiveStuffTest : public PreparationFixture
{
protected:
    void SetUp() override
    {
        PreparationFixture::SetUp();
        f = AddContainer(CUUID(), "F", CRowFiles::kTypeFolder);
        g = AddContainer(CUUID(), "G", CRowFiles::kTypeFolder);
        s = AddContainer(f, "S", CRowFiles::kTypeFolder);
        fileA = AddFileIn(f, "a");
        fileB = AddFileIn(s, "b");
        fileG = AddFileIn(g, "g");
        source = serverId;
    }

    CDlgPrepareRecursiveStuff* Open()
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgPrepareRecursiveStuff(&parent, &message, &prepared, &source);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    bool WaitReady(CDlgPrepareRecursiveStuff* dialog)
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty() || dialog->IsPreparationFinished(); },
                                           15000);
    }
    bool WaitFinished()
    {
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    std::vector<std::wstring> PreparedNames() const
    {
        std::vector<std::wstring> out;
        for (const CRowFiles* row : prepared)
            out.push_back(row->GetName().GetText());
        return out;
    }
    static std::ptrdiff_t IndexOf(const std::vector<std::wstring>& names, const std::wstring& name)
    {
        return std::find(names.begin(), names.end(), name) - names.begin();
    }
    static CUUID FolderOf(const CRowFiles* row)
    {
        return row->GetFolderUUIDValue() && row->GetFolderUUIDValue()->Get() ? row->GetFolderUUID() : CUUID();
    }

    CUUID f, g, s, fileA, fileB, fileG;
    CFinishedRecorder parent;
    std::uint16_t source = 0;
};

TEST_F(DlgPrepareRecursiveStuffTest, WalksTheFirstRowWithContentsBeforeTheirContainer)
{
    struct Case
    {
        const char* what;
        bool linkGIntoS;
        bool secondFolder;
        std::vector<std::wstring> names; // in any order after the given rows
    };
    const std::vector<Case> cases = {
        {"one folder", false, false, {L"F", L"a", L"b", L"S"}},
        {"only the first folder is walked", false, true, {L"F", L"G", L"a", L"b", L"S"}},
        // The link stays for the cases after it.
        {"an object reached twice", true, false, {L"F", L"a", L"b", L"g", L"g", L"S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linkGIntoS) {
            LinkInto(fileG, s, "g");
            LinkInto(fileG, f, "g");
        }
        Prepared(f, L"F", CRowFiles::kTypeFolder);
        if (c.secondFolder)
            Prepared(g, L"G", CRowFiles::kTypeFolder);
        CDlgPrepareRecursiveStuff* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitReady(dialog));
        ASSERT_TRUE(parent.finished.empty());
        const std::vector<std::wstring> names = PreparedNames();
        std::vector<std::wstring> sortedNames = names;
        std::vector<std::wstring> expected = c.names;
        std::sort(sortedNames.begin(), sortedNames.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedNames, expected);
        EXPECT_EQ(names.front(), L"F");
        if (c.secondFolder) {
            EXPECT_EQ(names[1], L"G");
        }
        // S's contents come right before it; b carries S, a carries F, S carries none.
        const std::ptrdiff_t atS = IndexOf(names, L"S");
        ASSERT_LT(atS, static_cast<std::ptrdiff_t>(names.size()));
        const std::ptrdiff_t contents = c.linkGIntoS ? 2 : 1;
        ASSERT_GE(atS, contents + 1);
        std::vector<std::wstring> before(names.begin() + atS - contents, names.begin() + atS);
        std::sort(before.begin(), before.end());
        const std::vector<std::wstring> contained =
            c.linkGIntoS ? std::vector<std::wstring>{L"b", L"g"} : std::vector<std::wstring>{L"b"};
        EXPECT_EQ(before, contained);
        for (std::size_t i = c.secondFolder ? 2 : 1; i < prepared.size(); ++i) {
            const CRowFiles* row = prepared[i];
            EXPECT_EQ(row->GetServerIndex(), serverId);
            const std::wstring name = row->GetName().GetText();
            const CUUID folder = FolderOf(row);
            if (name == L"a") {
                EXPECT_EQ(folder, f);
            } else if (name == L"b") {
                EXPECT_EQ(folder, s);
            } else if (name == L"g") {
                EXPECT_TRUE(folder == s || folder == f);
            } else if (name == L"S") {
                EXPECT_TRUE(folder.IsNull());
            }
        }
        std::wstring folder;
        dialog->GetFolderLabel().GetWindowText(folder);
        EXPECT_EQ(folder, L"Folder/Project: S");
        std::wstring object;
        dialog->GetObjectLabel().GetWindowText(object);
        EXPECT_EQ(object.rfind(L"Object: ", 0), 0u) << object;
        EXPECT_FALSE(dialog->GetAutoContinueCheck().IsWindowEnabled());
        dialog->OnOK();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        parent.finished.clear();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
    }
    // No broken precondition on the way.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(DlgPrepareRecursiveStuffTest, WithoutAWorkerSessionItTellsTheUserAndOffersClose)
{
    kez::test::MessageBoxResponder boxes;
    // An id no server was given: not logged in.
    source = 200;
    Prepared(f, L"F", CRowFiles::kTypeFolder);
    CDlgPrepareRecursiveStuff* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    EXPECT_TRUE(prepared.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry, converting to lowercase cannot be done!\n\nReason:\nYou are not logged into the Kez QZ Server!");
    EXPECT_EQ(boxes.Last().type & 0xF0, MB_ICONINFORMATION);
    std::wstring text;
    dialog->GetContinueButton().GetWindowText(text);
    EXPECT_EQ(text, L"Close");
    QTest::mouseClick(dialog->GetContinueButton().GetWidget(), Qt::LeftButton);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareRecursiveStuffTest, WithEveryWorkerSessionLentItAsksToWait)
{
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    ASSERT_NE(pool, nullptr);
    const std::uint32_t most = pool->GetMaxSessions();
    ASSERT_GT(most, 0u);
    ASSERT_LE(most, 32u);
    std::vector<std::unique_ptr<CVAcquireWorkerSession>> held;
    while (held.size() < most) {
        auto borrow = std::make_unique<CVAcquireWorkerSession>(serverId, L"test", nullptr);
        ASSERT_NE(borrow->GetSession(), nullptr);
        held.push_back(std::move(borrow));
    }
    kez::test::MessageBoxResponder boxes;
    Prepared(f, L"F", CRowFiles::kTypeFolder);
    CDlgPrepareRecursiveStuff* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    EXPECT_TRUE(prepared.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry, converting to lowercase cannot be done right now!\n\nReason:\nNo worker "
                                 L"session could be acquired.\nPlease wait until another job is done and then try "
                                 L"again.");
    dialog->OnOK();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareRecursiveStuffTest, CancelDuringTheWalkCancelsOnceTheThreadStopped)
{
    Prepared(f, L"F", CRowFiles::kTypeFolder);
    CDlgPrepareRecursiveStuff* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsPreparationRunning());
    QTest::mouseClick(dialog->GetCancelButton().GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(dialog->IsStopSignalled());
    EXPECT_TRUE(parent.finished.empty());
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareRecursiveStuffTest, DeletingTheDialogWhileItWalksEndsTheWalkFirst)
{
    Prepared(f, L"F", CRowFiles::kTypeFolder);
    CDlgPrepareRecursiveStuff* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsPreparationRunning());
    delete dialog;
    // Nothing is reported to the parent, and the list is left to its owner.
    kez::ui::test::RunLoopUntil([] { return false; }, 100);
    EXPECT_TRUE(parent.finished.empty());
    EXPECT_FALSE(prepared.empty());
    EXPECT_EQ(prepared.front()->GetName().GetText(), L"F");
}

TEST_F(DlgPrepareRecursiveStuffTest, AutoContinueHandsOverByItself)
{
    Prepared(f, L"F", CRowFiles::kTypeFolder);
    CDlgPrepareRecursiveStuff* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->GetAutoContinueCheck().SetCheck(BST_CHECKED);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    EXPECT_EQ(prepared.size(), 4u);
}

TEST_F(DlgPrepareRecursiveStuffTest, TheLabelsFitOnOneLine)
{
    Prepared(g, L"G", CRowFiles::kTypeFolder);
    CDlgPrepareRecursiveStuff* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitReady(dialog));
    const std::vector<std::pair<int, int>> labels = {
        {CDlgPrepareRecursiveStuff::IDC_ST_FOLDER, 0},
        {CDlgPrepareRecursiveStuff::IDC_ST_OBJECT, 0},
        {CDlgPrepareRecursiveStuff::IDC_CB_AUTO_CONTINUE, 24},
    };
    for (const auto& [id, mark] : labels) {
        CWnd* label = dialog->GetDlgItem(id);
        ASSERT_NE(label, nullptr) << id;
        QWidget* widget = label->GetWidget();
        ASSERT_NE(widget, nullptr) << id;
        std::wstring text;
        label->GetWindowText(text);
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
        EXPECT_LE(advance + advance / 5 + mark, widget->width()) << text;
    }
    dialog->OnCancel();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

// The application's openers make the dialogs, which delete themselves once closed.
TEST_F(DlgPrepareRecursiveStuffTest, TheApplicationsOpenersMakeTheDialogs)
{
    struct Case
    {
        const char* what;
        std::function<bool(const UINT*)> open;
        QString caption;
    };
    SServerCopyOptions options;
    options.targetServerId = 0;
    const std::vector<Case> cases = {
        {"recursive",
         [&](const UINT* message) {
             return kez::actionlog::GetPreparationDialogs().CreatePrepareRecursive(&parent, message, &prepared,
                                                                                   &source);
         },
         QStringLiteral("Preparation step for recursive 'Convert to lowercase' action")},
        {"multi-server copy",
         [&](const UINT* message) {
             return kez::actionlog::GetPreparationDialogs().CreatePrepareMultiServerCopy(&parent, message, &prepared,
                                                                                         &source, &options);
         },
         QStringLiteral("Deploy Direct Copy - Options for multi-server deploy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepared(fileA, L"a", kTypeScene);
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        ASSERT_TRUE(c.open(&message));
        QWidget* shown = nullptr;
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->isVisible() && widget->windowTitle() == c.caption)
                        shown = widget;
                return shown != nullptr;
            },
            5000));
        // Escape cancels, during the preparation as after it.
        QTest::keyClick(shown, Qt::Key_Escape);
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
        parent.finished.clear();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
    }
}

} // namespace
} // namespace kez::preparation::test
