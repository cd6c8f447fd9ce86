/*
 * Runs the keyword dialog modally with scripted steps and checks what it lists, what it hands back
 * and how it closes. The keywords come either from the engine, filled through AddKeyword, or from
 * a set passed to the constructor, which puts the dialog in remove mode. The steps run inside
 * RunModalWithSteps, so they mostly store what they see in captured locals, and the case compares
 * those once the call has returned. The dialog writes its answer into the caller's result vector,
 * which must outlive it.
 */
#include "gui/actionlog/DlgAssignKeywords.h"
#include "base/abstractdata/RowKeyword.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/controls/ModalDriver.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

namespace kez::actionlog::test {
namespace {

using Step = std::function<void(QWidget&)>;

// Letters are upper-cased and a star is appended only when the text holds none: "a" gives "A*",
// while "ab*c" gives "AB*C". Empty text and a bracket that is opened but not closed give no
// pattern. A lone closing bracket is ordinary text, so "x]" gives "X]*".
TEST(DlgAssignKeywordsPattern, UpperCasesAndAddsAStarUnlessIncomplete)
{
    const std::pair<std::wstring, std::optional<std::wstring>> cases[] = {
        {L"a", L"A*"},          {L"ab*c", L"AB*C"},  {L"*", L"*"},    {L"", std::nullopt},
        {L"[ab", std::nullopt}, {L"[ab]", L"[AB]*"}, {L"x]", L"X]*"},
    };
    for (const auto& [text, pattern] : cases) {
        // Copying wide characters one by one into a narrow string works here because the texts are
        // plain ASCII.
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(CDlgAssignKeywords::SearchPattern(text), pattern);
    }
}

class DlgAssignKeywordsTest : public ServerWorkerFixture
{
protected:
    // A failed add marks the case as failed but does not end it, because EXPECT is not fatal.
    std::int16_t AddKeyword(const std::string& name)
    {
        CVDBConstants::DBERROR error;
        std::int16_t id = 0;
        EXPECT_TRUE(engine->AddKeyword(admin, name, id, error)) << error.GetText();
        return id;
    }

    static std::wstring Title(CDlgAssignKeywords& dialog)
    {
        std::wstring title;
        dialog.GetWindowText(title);
        return title;
    }
    // The names of the rows in list order, a '+' before the checked ones.
    static std::vector<std::wstring> Rows(CDlgAssignKeywords& dialog)
    {
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < dialog.GetList().GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowKeyword*>(dialog.GetList().GetRowAt(i));
            names.push_back((row->IsChecked() ? L"+" : L"") + row->GetKeyword());
        }
        return names;
    }
    // Finds rows by name, as their positions change with each search. A name that is not listed
    // leaves the list untouched, which the search case relies on.
    static void Check(CDlgAssignKeywords& dialog, const std::wstring& name, bool checked)
    {
        for (std::size_t i = 0; i < dialog.GetList().GetRowCount(); ++i)
            if (dynamic_cast<const CRowKeyword*>(dialog.GetList().GetRowAt(i))->GetKeyword() == name)
                dialog.GetList().SetRowCheck(i, checked);
    }
    // Returns a step instead of typing at once, so the text is set when the modal run reaches it.
    // Only the pointer is captured, so the text must live until then; string literals do.
    static Step Type(CDlgAssignKeywords& dialog, const wchar_t* text)
    {
        // This replaces the whole content of the box: typing "a" and later "b" searches for "b",
        // not "ab".
        return [&dialog, text](QWidget&) { dialog.GetSearchEdit().SetWindowText(text); };
    }
    static void Click(QWidget& widget, int id)
    {
        if (QPushButton* button = kez::test::ButtonOf(widget, id))
            button->click();
    }
    static bool AssignEnabled(CDlgAssignKeywords& dialog) { return dialog.GetAssignButton().IsWindowEnabled(); }
};

TEST_F(DlgAssignKeywordsTest, ASearchKeepsTheCheckedRowsOnTopAndConfirmsThem)
{
    for (const char* name : {"AMBER", "ALPHA", "BETA", "BRAVO", "GAMMA"})
        AddKeyword(name);
    // The stale entry lets the check after the constructor show that the result is emptied there,
    // before the dialog is even run.
    std::vector<CVKeyword> result{CVKeyword(99, "stale")};
    CDlgAssignKeywords dialog(nullptr, L"", serverId, &result);
    EXPECT_TRUE(result.empty());
    // Each record step adds one snapshot of the list, so the index below is the order of the
    // searches.
    std::vector<std::vector<std::wstring>> seen;
    // Both flags start at the opposite of the expected value, so a step that did not run makes the
    // case fail.
    bool enabledBeforeCheck = true;
    bool enabledAfterCheck = false;
    auto record = [&](QWidget&) { seen.push_back(Rows(dialog)); };
    const INT_PTR answer = kez::test::RunModalWithSteps(
        dialog, {
                    [&](QWidget&) {
                        EXPECT_EQ(Title(dialog), L"Add keywords to multiple files...");
                        EXPECT_TRUE(dialog.IsAddMode());
                    },
                    Type(dialog, L"a"),
                    record,
                    [&](QWidget&) {
                        // Reading the button before and after the check within one step shows that
                        // it follows the check at once, without another search or step.
                        enabledBeforeCheck = AssignEnabled(dialog);
                        Check(dialog, L"BETA", true); // not listed: nothing happens
                        Check(dialog, L"AMBER", true);
                        enabledAfterCheck = AssignEnabled(dialog);
                    },
                    Type(dialog, L"b"),
                    record,
                    [&](QWidget&) { Check(dialog, L"BRAVO", true); },
                    // An incomplete bracket and an empty box change nothing.
                    Type(dialog, L"[g"),
                    record,
                    Type(dialog, L""),
                    record,
                    Type(dialog, L"*"),
                    record,
                    [&](QWidget& widget) { Click(widget, CDlgAssignKeywords::IDC_PB_ASSIGN); },
                });
    EXPECT_EQ(answer, IDOK);
    // This has to be fatal, because the lines below index into the snapshots.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (std::vector<std::wstring>{L"ALPHA", L"AMBER"}));
    // Two rows are listed at this point but none is checked, so listing alone does not enable the
    // button.
    EXPECT_FALSE(enabledBeforeCheck);
    EXPECT_TRUE(enabledAfterCheck);
    // AMBER no longer matches but stays first, checked, and is not listed twice.
    EXPECT_EQ(seen[1], (std::vector<std::wstring>{L"+AMBER", L"BETA", L"BRAVO"}));
    // Checking BRAVO does not move it; it keeps its place after BETA until the next search
    // rebuilds the list.
    EXPECT_EQ(seen[2], (std::vector<std::wstring>{L"+AMBER", L"BETA", L"+BRAVO"}));
    // BRAVO still stands below BETA, so the two inputs without a pattern did not even reorder the
    // rows.
    EXPECT_EQ(seen[3], seen[2]);
    // The star matches all five names. The checked rows come first, BRAVO now among them, and the
    // other three follow by name.
    EXPECT_EQ(seen[4], (std::vector<std::wstring>{L"+AMBER", L"+BRAVO", L"ALPHA", L"BETA", L"GAMMA"}));
    // One keyword per checked row, in reverse list order.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].GetName(), "BRAVO");
    EXPECT_EQ(result[1].GetName(), "AMBER");
    // A nonzero id shows that the result carries more than the name shown in the row.
    EXPECT_NE(result[0].GetId(), 0);
}

// The dialog gets server id 0 instead of the fixture's one. ALPHA does exist in the engine, so the
// empty list must come from the id and not from a lack of keywords.
TEST_F(DlgAssignKeywordsTest, AnUnknownServerListsNothing)
{
    AddKeyword("ALPHA");
    std::vector<CVKeyword> result;
    CDlgAssignKeywords dialog(nullptr, L"scene.scn", 0, &result);
    // Starts at 1 so that the expected 0 can only come from the step.
    std::size_t rows = 1;
    const INT_PTR answer = kez::test::RunModalWithSteps(
        dialog, {
                    [&](QWidget&) { EXPECT_EQ(Title(dialog), L"Add keywords to 'scene.scn'..."); },
                    Type(dialog, L"*"),
                    [&](QWidget& widget) {
                        rows = dialog.GetList().GetRowCount();
                        Click(widget, CDlgAssignKeywords::IDC_PB_CANCEL);
                    },
                });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(rows, 0u);
    // The missing server is passed over silently; no message box appears.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(result.empty());
}

// Handing over a keyword set switches the dialog to remove mode, where the rows are there without
// a search. The two passes differ in whether the rows start checked and in whether the title names
// one file or speaks of multiple files.
TEST_F(DlgAssignKeywordsTest, RemoveModeOffersTheGivenKeywords)
{
    const std::set<CVKeyword> keywords{CVKeyword(3, "Zeta"), CVKeyword(1, "alpha"), CVKeyword(2, "Beta")};
    struct Case
    {
        bool preCheck;
        const wchar_t* name;
        const wchar_t* title;
    };
    for (const Case& c : {Case{true, L"one.scn", L"Remove keywords from 'one.scn'..."},
                          Case{false, L"", L"Remove keywords from multiple files..."}}) {
        SCOPED_TRACE(c.preCheck);
        std::vector<CVKeyword> result;
        CDlgAssignKeywords dialog(nullptr, c.name, serverId, &result, &keywords, c.preCheck);
        std::vector<std::wstring> rows;
        std::wstring buttonText;
        // Set to the opposite of what is expected in this pass, so the value has to come from the
        // step.
        bool enabledAtStart = !c.preCheck;
        bool enabledAfterUncheck = true;
        const INT_PTR answer = kez::test::RunModalWithSteps(
            dialog, {
                        [&](QWidget&) {
                            EXPECT_EQ(Title(dialog), c.title);
                            EXPECT_FALSE(dialog.IsAddMode());
                            rows = Rows(dialog);
                            dialog.GetAssignButton().GetWindowText(buttonText);
                            enabledAtStart = AssignEnabled(dialog);
                            // These five calls end with no row checked whichever way the pass
                            // began, and the button must then be disabled. The two calls after
                            // them leave alpha and Zeta as the final choice.
                            Check(dialog, L"alpha", true);
                            Check(dialog, L"Zeta", true);
                            Check(dialog, L"Beta", false);
                            Check(dialog, L"alpha", false);
                            Check(dialog, L"Zeta", false);
                            enabledAfterUncheck = AssignEnabled(dialog);
                            Check(dialog, L"Zeta", true);
                            Check(dialog, L"alpha", true);
                        },
                        [&](QWidget& widget) { Click(widget, CDlgAssignKeywords::IDC_PB_ASSIGN); },
                    });
        EXPECT_EQ(answer, IDOK);
        const std::wstring mark = c.preCheck ? L"+" : L"";
        // The order ignores case: a plain comparison of character codes would put alpha after Beta
        // and Zeta.
        EXPECT_EQ(rows, (std::vector<std::wstring>{mark + L"alpha", mark + L"Beta", mark + L"Zeta"}));
        EXPECT_EQ(buttonText, L"Remove...");
        EXPECT_EQ(enabledAtStart, c.preCheck);
        EXPECT_FALSE(enabledAfterUncheck);
        ASSERT_EQ(result.size(), 2u);
        // The result is again in reverse list order, so Zeta, the last row, comes first.
        EXPECT_EQ(result[0], CVKeyword(3, "Zeta"));
        EXPECT_EQ(result[1], CVKeyword(1, "alpha"));
    }
}

// Tests both sides of the limit. With 20 checked rows the dialog closes with all of them; with 21
// it shows a message, stays open, keeps the checks and leaves the result empty.
TEST_F(DlgAssignKeywordsTest, AtMostTwentyKeywordsMayBeChecked)
{
    for (const std::size_t count : {std::size_t{20}, std::size_t{21}}) {
        SCOPED_TRACE(count);
        std::set<CVKeyword> keywords;
        // Adding 100 keeps every name at three digits, K101 to K121, so the order by name is also
        // the order by number.
        for (std::size_t i = 1; i <= count; ++i)
            keywords.emplace(static_cast<std::int16_t>(i), "K" + std::to_string(100 + i));
        std::vector<CVKeyword> result;
        CDlgAssignKeywords dialog(nullptr, L"", serverId, &result, &keywords, true);
        // The message box record belongs to the fixture and is shared by both passes, so it is
        // emptied to count only this one.
        boxes.Clear();
        bool openAfterConfirm = false;
        // The value 99 cannot be mistaken for the expected 0 if the step does not run.
        std::size_t resultAfterConfirm = 99;
        std::size_t checkedAfterConfirm = 0;
        const INT_PTR answer = kez::test::RunModalWithSteps(
            dialog, {
                        [&](QWidget& widget) { Click(widget, CDlgAssignKeywords::IDC_PB_ASSIGN); },
                        [&](QWidget& widget) {
                            // Reached only when the first click did not close the dialog. With 20
                            // keywords the run ends before this step, and the flag stays false.
                            openAfterConfirm = true;
                            resultAfterConfirm = result.size();
                            checkedAfterConfirm = dialog.GetList().GetCheckedCount();
                            Click(widget, CDlgAssignKeywords::IDC_PB_CANCEL);
                        },
                    });
        if (count == 20) {
            EXPECT_EQ(answer, IDOK);
            EXPECT_EQ(result.size(), 20u);
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_FALSE(openAfterConfirm);
            continue;
        }
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_TRUE(openAfterConfirm);
        EXPECT_EQ(resultAfterConfirm, 0u);
        EXPECT_EQ(checkedAfterConfirm, 21u);
        // Fatal, since the next check reads the last recorded box.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text,
                  L"You may check at most 20 keywords,\nbecause this is the maximum of keywords that "
                  L"may be assigned to a file!");
        EXPECT_TRUE(result.empty());
    }
}

// The only keyword starts checked, so there is a choice that could be handed back, and Escape must
// still leave the result empty.
TEST_F(DlgAssignKeywordsTest, EscapeCancelsWithAnEmptyResult)
{
    const std::set<CVKeyword> keywords{CVKeyword(1, "ONE")};
    std::vector<CVKeyword> result;
    CDlgAssignKeywords dialog(nullptr, L"", serverId, &result, &keywords, true);
    const INT_PTR answer =
        kez::test::RunModalWithSteps(dialog, {[&](QWidget& widget) { QTest::keyClick(&widget, Qt::Key_Escape); }});
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(result.empty());
}

} // namespace
} // namespace kez::actionlog::test
