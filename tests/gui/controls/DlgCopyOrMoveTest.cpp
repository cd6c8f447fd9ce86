/*
 * Opens the link, move or duplicate dialog modally and drives it with small step functions that
 * receive the dialog's QWidget. One test ties button clicks, keys and a window close to the value
 * the modal run returns; the other looks at title, note, picture, focus and icon while the dialog
 * is open. A new dialog is built for each case, so no state carries over between them.
 */
#include "gui/controls/DlgCopyOrMove.h"

#include "ModalDriver.h"
#include "TestKezDbManagerApp.h"
#include "gui/platform/ui/Static.h"

#include <QTest>

#include <vector>

namespace {

using kez::test::ButtonOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

using DlgCopyOrMoveTest = kez::test::AppFixture;

TEST_F(DlgCopyOrMoveTest, Answers)
{
    auto click = [](int nID) -> Step { return [nID](QWidget& w) { ButtonOf(w, nID)->click(); }; };
    struct Case
    {
        const char* name;
        Step step;
        INT_PTR result;
    };
    // Escape and closing the window both count as cancel. Keys go to the focused widget, with the
    // window itself as fallback. Enter yields eLink because the link button holds the initial
    // focus, which NoteAndFocus checks.
    const std::vector<Case> cases = {
        {"link", click(CDlgCopyOrMove::IDC_PB_LINK), CDlgCopyOrMove::eLink},
        {"move", click(CDlgCopyOrMove::IDC_PB_MOVE), CDlgCopyOrMove::eMove},
        {"duplicate", click(CDlgCopyOrMove::IDC_PB_DUPLICATE), CDlgCopyOrMove::eDuplicate},
        {"cancel", click(IDCANCEL), CDlgCopyOrMove::eCancel},
        {"escape", [](QWidget& w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape); },
         CDlgCopyOrMove::eCancel},
        {"close", [](QWidget& w) { w.close(); }, CDlgCopyOrMove::eCancel},
        {"enter", [](QWidget& w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Return); },
         CDlgCopyOrMove::eLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgCopyOrMove dlg(false);
        EXPECT_EQ(RunModalWithSteps(dlg, {c.step}), c.result);
    }
}

TEST_F(DlgCopyOrMoveTest, NoteAndFocus)
{
    for (bool showNote : {false, true}) {
        SCOPED_TRACE(showNote);
        CDlgCopyOrMove dlg(showNote);
        RunModalWithSteps(
            dlg, {[&](QWidget& w) {
                      EXPECT_EQ(w.windowTitle(), QStringLiteral("Link, move or duplicate?"));
                      auto* note = dynamic_cast<CStatic*>(kez::test::DlgItemOf(w, CDlgCopyOrMove::IDC_ST_NOTE));
                      // A fatal check inside the lambda leaves only this step; the cancel click
                      // that ends the dialog is a step of its own.
                      ASSERT_NE(note, nullptr);
                      EXPECT_EQ(note->IsWindowVisible() != FALSE, showNote);
                      std::wstring text;
                      note->GetWindowText(text);
                      // With start position 0, rfind can match only at index 0, so this is a
                      // starts-with test.
                      EXPECT_EQ(text.rfind(L"      (This applies", 0), 0u);
                      // The note is a CStatic too, so only statics that hold a bitmap are counted.
                      int pictures = 0;
                      for (CWnd* child : kez::test::WindowOf(w)->GetChildren())
                          if (auto* picture = dynamic_cast<CStatic*>(child); picture && picture->GetBitmap())
                              ++pictures;
                      EXPECT_EQ(pictures, 1);
                      ASSERT_NE(w.focusWidget(), nullptr);
                      EXPECT_EQ(w.focusWidget(), ButtonOf(w, CDlgCopyOrMove::IDC_PB_LINK));
                      EXPECT_FALSE(w.windowIcon().isNull());
                  },
                  [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }});
    }
}

} // namespace
