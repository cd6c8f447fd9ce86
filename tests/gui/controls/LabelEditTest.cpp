/*
 * Checks that a label edit watching a list's in-place editor can tell whether Enter ended the
 * edit. The list creates the editor, the label edit subclasses it and sees its keys, and the list
 * then notifies its parent, which reads the mark and lets go of the editor. That notification
 * comes from the event loop, so a test has to wait for it after sending the key.
 */
#include "gui/controls/LabelEdit.h"
#include "VListCtrlTestSupport.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/controls/VListCtrl.h"
#include "support/UiTestSupport.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace kez::controls::test {
namespace {

// Reads the label edit's mark when the list reports the end of editing, as owners do.
class CEditOwner : public CWnd
{
public:
    CLabelEdit labelEdit;
    // Empty until the list reports the end of an edit, so it serves both as the result and as the
    // sign that the wait is over.
    std::optional<bool> endedWithEnter;
    bool committed = false;

    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->code == LVN_ENDLABELEDITW) {
            // Read while the editor is still subclassed, and then released so that the next edit
            // can be subclassed; a label edit that is already watching refuses another.
            endedWithEnter = labelEdit.EndedWithEnter();
            // The list passes a null text when the edit was cancelled.
            committed = reinterpret_cast<const NMLVDISPINFO*>(lParam)->item.pszText != nullptr;
            labelEdit.UnsubclassWindow();
        }
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditOwner, CWnd)
ON_MESSAGE(WM_NOTIFY, &CEditOwner::OnNotify)
END_MESSAGE_MAP()

class LabelEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        // LVS_EDITLABELS is what allows a label to be edited in place.
        ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_EDITLABELS, kRect,
                                &owner, kListId));
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
        ASSERT_TRUE(list.AddRow(new CTestRow(L"alpha")));
        ASSERT_TRUE(list.AddRow(new CTestRow(L"beta")));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.GetWidget()));
    }

    // Starts editing the item and subclasses its editor, as an owner does.
    QWidget* BeginEdit(int item)
    {
        // Gives null if the list opens no editor or the label edit refuses it, so callers must
        // check before sending keys.
        CEdit* editor = list.EditLabel(item);
        if (!editor || !owner.labelEdit.SubclassEdit(editor))
            return nullptr;
        // Clears the previous result; otherwise the wait for the end of this edit would succeed at
        // once.
        owner.endedWithEnter.reset();
        return editor->GetWidget();
    }

    // Declared before the list, so the parent window is destroyed after its child.
    CEditOwner owner;
    CVListCtrl list;
};

TEST_F(LabelEditTest, MarksHowEditingEnded)
{
    struct SCase
    {
        const char* name;
        Qt::Key key;
        bool enter;
        bool committed;
    };
    // Escape after an Enter edit shows the mark starts afresh with each edit.
    const SCase cases[] = {
        {"return", Qt::Key_Return, true, true},
        {"escape", Qt::Key_Escape, false, false},
        {"keypad enter", Qt::Key_Enter, true, true},
        {"escape again", Qt::Key_Escape, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* editor = BeginEdit(0);
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(owner.labelEdit.EndedWithEnter());
        QTest::keyClicks(editor, QStringLiteral("xy"));
        // Ordinary typing must not set the mark, only the key that ends the edit.
        EXPECT_FALSE(owner.labelEdit.EndedWithEnter());
        QTest::keyClick(editor, c.key);
        // The list ends the edit from its event loop.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return owner.endedWithEnter.has_value(); }));
        EXPECT_EQ(*owner.endedWithEnter, c.enter);
        EXPECT_EQ(owner.committed, c.committed);
        EXPECT_EQ(owner.labelEdit.GetSubclassedWindow(), nullptr);
        EXPECT_EQ(list.GetEditControl(), nullptr);
    }
}

TEST_F(LabelEditTest, SubclassRefusesWhatItCannotWatch)
{
    CLabelEdit labelEdit;
    EXPECT_FALSE(labelEdit.SubclassWindow(nullptr));
    EXPECT_FALSE(labelEdit.SubclassEdit(nullptr));
    // With nothing subclassed there is no handle to give back, and the call is harmless.
    EXPECT_EQ(labelEdit.UnsubclassWindow(), nullptr);

    CEdit* editor = list.EditLabel(1);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(labelEdit.SubclassEdit(editor));
    EXPECT_FALSE(labelEdit.SubclassEdit(editor));
    // The refused second attempt left the first one in force, so the watched handle is still
    // returned.
    EXPECT_EQ(labelEdit.UnsubclassWindow(), editor->GetSafeHwnd());

    // Once unsubclassed, the editor's keys no longer reach the label edit.
    QTest::keyClick(editor->GetWidget(), Qt::Key_Return);
    EXPECT_FALSE(labelEdit.EndedWithEnter());
}

TEST_F(LabelEditTest, EditorGoneWhileWatched)
{
    CLabelEdit labelEdit;
    CEdit* editor = list.EditLabel(0);
    ASSERT_NE(editor, nullptr);
    // Taken before the edit is cancelled, because the editor pointer must not be used afterwards.
    const HWND handle = editor->GetSafeHwnd();
    ASSERT_TRUE(labelEdit.SubclassEdit(editor));
    ASSERT_TRUE(list.CancelEditLabel());
    // The label edit still returns the handle it was watching, although the editor has gone.
    EXPECT_EQ(labelEdit.UnsubclassWindow(), handle);
}

TEST(LabelEditMessage, RegisteredUnderItsText)
{
    // Windows returns the same number for the same text within a session, so equal ids show which
    // text the message was registered under.
    EXPECT_EQ(CLabelEdit::m_stcuiMessageIdEditLabel,
              ::RegisterWindowMessageW(L"CLabelEdit::m_stcuiMessageIdEditLabel"));
    EXPECT_EQ(CLabelEdit::m_stcuiMessageIdEditLabel, KezControls::GetEditLabelMessage());
}

} // namespace
} // namespace kez::controls::test
