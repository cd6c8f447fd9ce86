/*
 * Exercises a modal question dialog with five answers: result codes, texts and icons, the default
 * button, relabelled and hidden buttons, and the ways to leave it without clicking. The fixture's
 * small factories return steps, which RunModalWithSteps runs in order on the open dialog; the step
 * that closes it decides the returned code. Message boxes raised meanwhile are caught by the
 * responder, and diagnostic reports are read through Reports(). Setters are tried before the
 * dialog opens, while it is open and between two showings.
 */
#include "gui/controls/DlgAskExtended.h"

#include "ModalDriver.h"
#include "TestKezDbManagerApp.h"
#include "gui/platform/ui/Static.h"
#include "support/MessageBoxResponder.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace {

using kez::test::ButtonOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

class DlgAskExtendedTest : public kez::test::AppFixture
{
protected:
    // The id is captured by value because the step runs later, inside the modal loop. The ASSERT
    // has to sit in a function returning void, as the step does.
    static Step Click(int nID)
    {
        return [nID](QWidget& dialog) {
            QPushButton* button = ButtonOf(dialog, nID);
            ASSERT_NE(button, nullptr);
            button->click();
        };
    }
    // The key goes to the focused widget, as a real key press would, or to the dialog itself when
    // nothing has the focus.
    static Step Key(Qt::Key key)
    {
        return [key](QWidget& dialog) {
            QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QTest::keyClick(target, key);
        };
    }
    // Takes the window's close path, which the tests treat separately from Escape.
    static Step Close()
    {
        return [](QWidget& dialog) { dialog.close(); };
    }
    // Returns its argument unchanged; it only makes the step lists easier to read.
    static Step Check(std::function<void(QWidget&)> check) { return check; }

    // Being a fixture member, it starts empty for each test and answers message boxes that would
    // otherwise block the modal loop.
    kez::test::MessageBoxResponder responder;
};

TEST_F(DlgAskExtendedTest, EachButtonAnswersItsCode)
{
    struct Case
    {
        int id;
        INT_PTR result;
    };
    const std::vector<Case> cases = {
        {CDlgAskExtended::IDC_PB_YES, CDlgAskExtended::eYes},
        {CDlgAskExtended::IDC_PB_YES_TO_ALL, CDlgAskExtended::eYesToAll},
        {CDlgAskExtended::IDC_PB_NO, CDlgAskExtended::eNo},
        {CDlgAskExtended::IDC_PB_NO_TO_ALL, CDlgAskExtended::eNoToAll},
        {CDlgAskExtended::IDC_PB_CANCEL, CDlgAskExtended::eCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new dialog for each case, so no answer or setting carries over. The last argument
        // decides whether Escape cancels.
        CDlgAskExtended dlg(nullptr, L"Delete?", L"Files", CDlgAskExtended::eIconQuestion, false);
        EXPECT_EQ(RunModalWithSteps(dlg, {Click(c.id)}), c.result);
    }
}

TEST_F(DlgAskExtendedTest, LayoutTextsAndIcon)
{
    // 0 to 3 are the accepted icon kinds; the next test covers 4, the first value outside.
    for (UINT kind = 0; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        CDlgAskExtended dlg(nullptr, L"Overwrite the alert?", L"Alerts", kind, false);
        RunModalWithSteps(
            dlg, {Check([](QWidget& w) {
                      EXPECT_EQ(w.windowTitle(), QStringLiteral("Alerts"));
                      auto* question = dynamic_cast<CStatic*>(kez::test::DlgItemOf(w, 1526));
                      ASSERT_NE(question, nullptr);
                      std::wstring text;
                      question->GetWindowText(text);
                      EXPECT_EQ(text, L"Overwrite the alert?");
                      EXPECT_TRUE(question->IsWindowVisible());
                      auto* icon = dynamic_cast<CStatic*>(kez::test::DlgItemOf(w, 1527));
                      ASSERT_NE(icon, nullptr);
                      EXPECT_NE(icon->GetIcon(), nullptr);
                      EXPECT_FALSE(w.windowIcon().isNull());
                      // Plain numbers pin the control ids themselves, so a changed constant in the
                      // dialog's header fails here. The ampersand marks the shortcut letter and is
                      // part of the stored text.
                      const std::vector<std::pair<int, QString>> texts = {
                          {111, "&Yes"}, {114, "Yes &to all"}, {1525, "&No"}, {115, "No to &all"}, {117, "&Cancel"}};
                      for (const auto& [id, text] : texts) {
                          // Each button is a child window with its id and its label as text.
                          CWnd* item = kez::test::DlgItemOf(w, id);
                          ASSERT_NE(item, nullptr);
                          EXPECT_EQ(item->GetDlgCtrlID(), id);
                          std::wstring label;
                          item->GetWindowText(label);
                          // The label is checked twice, through the window wrapper and on the Qt
                          // button, because both have to agree.
                          EXPECT_EQ(QString::fromStdWString(label), text);
                          ASSERT_NE(ButtonOf(w, id), nullptr);
                          EXPECT_EQ(ButtonOf(w, id)->text(), text);
                          EXPECT_TRUE(ButtonOf(w, id)->isVisible());
                      }
                  }),
                  Click(CDlgAskExtended::IDC_PB_NO)});
    }
    // None of the four accepted kinds may cause a report.
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

TEST_F(DlgAskExtendedTest, InvalidIconKindIsReportedAndShowsNoIcon)
{
    // A bad icon kind costs only the icon: the dialog still opens, and Yes still returns its code.
    CDlgAskExtended dlg(nullptr, L"?", L"", 4, false);
    EXPECT_EQ(RunModalWithSteps(dlg, {Check([](QWidget& w) {
                                          auto* icon = dynamic_cast<CStatic*>(kez::test::DlgItemOf(w, 1527));
                                          ASSERT_NE(icon, nullptr);
                                          EXPECT_EQ(icon->GetIcon(), nullptr);
                                      }),
                                      Click(CDlgAskExtended::IDC_PB_YES)}),
              CDlgAskExtended::eYes);
    // Stops here if nothing was reported, as the next line reads the last report.
    ASSERT_EQ(Reports().GetReportCount(), 1u);
    EXPECT_EQ(Reports().GetLastReport().report.kind, KezDebug::eInvalidCaseValue);
}

TEST_F(DlgAskExtendedTest, EnterTakesTheDefaultButton)
{
    struct Case
    {
        int defaultButton; // -1: not set
        INT_PTR result;
    };
    // Without a chosen default Enter answers No. The out-of-range value 7 leads to No as well,
    // while the valid values select their own button.
    const std::vector<Case> cases = {{-1, CDlgAskExtended::eNo},
                                     {CDlgAskExtended::eYes, CDlgAskExtended::eYes},
                                     {CDlgAskExtended::eNoToAll, CDlgAskExtended::eNoToAll},
                                     {7, CDlgAskExtended::eNo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultButton);
        CDlgAskExtended dlg(nullptr, L"Save the setup?", L"Studio", CDlgAskExtended::eIconWarning, true);
        // -1 means that the setter is not called at all, which is a different path from passing a
        // bad value.
        if (c.defaultButton >= 0)
            dlg.DefaultButton(static_cast<UINT>(c.defaultButton));
        EXPECT_EQ(RunModalWithSteps(dlg, {Key(Qt::Key_Return)}), c.result);
    }
}

TEST_F(DlgAskExtendedTest, RelabelledAndHiddenButtons)
{
    CDlgAskExtended dlg(nullptr, L"?", L"", CDlgAskExtended::eIconQuestion, false);
    // Yes to all gets the label of another button, and the result below is still eYesToAll: the
    // code follows the button and not its text.
    dlg.ButtonText(CDlgAskExtended::eYesToAll, L"&No");
    // An empty text leaves the standard label in place, here "&Yes".
    dlg.ButtonText(CDlgAskExtended::eYes, L"");
    // 9 here and 12 below name no button; both calls must have no effect.
    dlg.ButtonText(9, L"ignored");
    dlg.HideButton(CDlgAskExtended::eNoToAll, true);
    dlg.HideButton(12, true);
    EXPECT_EQ(RunModalWithSteps(dlg, {Check([](QWidget& w) {
                                          EXPECT_EQ(ButtonOf(w, 114)->text(), QStringLiteral("&No"));
                                          EXPECT_EQ(ButtonOf(w, 111)->text(), QStringLiteral("&Yes"));
                                          EXPECT_FALSE(ButtonOf(w, 115)->isVisible());
                                          // Hidden buttons are disabled too, so a shortcut key
                                          // cannot press one that nobody sees.
                                          EXPECT_FALSE(ButtonOf(w, 115)->isEnabled());
                                      }),
                                      Click(CDlgAskExtended::IDC_PB_YES_TO_ALL)}),
              CDlgAskExtended::eYesToAll);
}

TEST_F(DlgAskExtendedTest, LiveSettersActOnTheOpenDialog)
{
    CDlgAskExtended dlg(nullptr, L"?", L"", CDlgAskExtended::eIconQuestion, false);
    // Captures the dialog by reference so that the setters run while its buttons exist and must
    // take effect at once.
    EXPECT_EQ(RunModalWithSteps(dlg, {Check([&](QWidget& w) {
                                          dlg.HideButton(CDlgAskExtended::eYes, true);
                                          dlg.ButtonText(CDlgAskExtended::eNo, L"&Skip");
                                          dlg.DefaultButton(CDlgAskExtended::eYesToAll);
                                          EXPECT_FALSE(ButtonOf(w, 111)->isVisible());
                                          EXPECT_EQ(ButtonOf(w, 1525)->text(), QStringLiteral("&Skip"));
                                          EXPECT_TRUE(ButtonOf(w, 114)->isDefault());
                                      }),
                                      Key(Qt::Key_Return)}),
              CDlgAskExtended::eYesToAll);
}

TEST_F(DlgAskExtendedTest, EscapeAndCloseWithCancelVisible)
{
    struct Case
    {
        bool escapeCancels;
        std::vector<Step> steps;
        INT_PTR result;
    };
    // In the second case Escape must be ignored: had it closed the dialog, the result would be
    // eCancel and not eNo. The third shows that closing the window cancels even when Escape does
    // not.
    const std::vector<Case> cases = {
        {true, {Key(Qt::Key_Escape)}, CDlgAskExtended::eCancel},
        {false, {Key(Qt::Key_Escape), Click(CDlgAskExtended::IDC_PB_NO)}, CDlgAskExtended::eNo},
        {false, {Close()}, CDlgAskExtended::eCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapeCancels);
        CDlgAskExtended dlg(nullptr, L"?", L"", CDlgAskExtended::eIconQuestion, c.escapeCancels);
        EXPECT_EQ(RunModalWithSteps(dlg, c.steps), c.result);
    }
    // As long as Cancel is visible, leaving this way brings up no message.
    EXPECT_EQ(responder.Count(), 0u);
}

TEST_F(DlgAskExtendedTest, WithoutCancelTheDialogCannotBeLeftWithoutAnAnswer)
{
    struct Case
    {
        bool escapeCancels;
        Step firstTry;
    };
    // The first attempt is made once by Escape and once by closing, since both must end in the
    // same refusal.
    const std::vector<Case> cases = {{true, Key(Qt::Key_Escape)}, {false, Close()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapeCancels);
        // The responder serves both cases, and the counts below start from zero.
        responder.Clear();
        CDlgAskExtended dlg(nullptr, L"?", L"", CDlgAskExtended::eIconQuestion, c.escapeCancels);
        // Hidden before the dialog opens, so there is no cancel answer to fall back on.
        dlg.HideButton(CDlgAskExtended::eCancel, true);
        const INT_PTR result = RunModalWithSteps(
            dlg, {c.firstTry, Check([&](QWidget& w) {
                      ASSERT_EQ(responder.Count(), 1u);
                      EXPECT_EQ(responder.Last().text.rfind(L"Sorry,\nbut it is not possible to just close", 0), 0u);
                      // The mask drops the icon and default button bits and compares only the set
                      // of buttons.
                      EXPECT_EQ(responder.Last().type & MB_TYPEMASK, MB_OK);
                      EXPECT_TRUE(w.isVisible());
                      // After the refusal the title bar no longer offers a close button.
                      EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
                  }),
                  Key(Qt::Key_Escape), Close(), Check([&](QWidget& w) {
                      // The count is still 1 after another Escape and another close: the message
                      // comes once, and later attempts are refused silently.
                      EXPECT_EQ(responder.Count(), 1u);
                      EXPECT_TRUE(w.isVisible());
                  }),
                  Click(CDlgAskExtended::IDC_PB_NO_TO_ALL)});
        // Only a real button ends the dialog, so the result is that button's code.
        EXPECT_EQ(result, CDlgAskExtended::eNoToAll);
    }
}

// The same object is shown twice; the first answer must not depend on settings made after it.
TEST_F(DlgAskExtendedTest, SettersAfterClosingAreKeptForTheNextShow)
{
    CDlgAskExtended dlg(nullptr, L"?", L"", CDlgAskExtended::eIconQuestion, false);
    EXPECT_EQ(RunModalWithSteps(dlg, {Click(CDlgAskExtended::IDC_PB_YES)}), CDlgAskExtended::eYes);
    // The buttons' windows are gone; the settings wait for the next show.
    dlg.HideButton(CDlgAskExtended::eYes, true);
    // These calls must not touch the old button windows; the values are stored and applied when
    // the buttons are created again.
    dlg.ButtonText(CDlgAskExtended::eNo, L"&Skip");
    dlg.DefaultButton(CDlgAskExtended::eNoToAll);
    // The second showing proves all three settings: Yes is hidden, No is relabelled, and Enter
    // gives the new default.
    EXPECT_EQ(RunModalWithSteps(dlg, {Check([](QWidget& w) {
                                          EXPECT_FALSE(ButtonOf(w, 111)->isVisible());
                                          EXPECT_EQ(ButtonOf(w, 1525)->text(), QStringLiteral("&Skip"));
                                      }),
                                      Key(Qt::Key_Return)}),
              CDlgAskExtended::eNoToAll);
}

} // namespace
