/*
 * Checks the dialog that names an add-on group, through its title, its OK button, its error line
 * and the edited group it hands back. Most tests create it modeless with Open(), type a name and
 * read the controls at once, while the modal tests run scripted steps inside DoModal(). In both
 * cases the dialog is given a pointer to a group and an optional set of names already in use, and
 * it edits a copy of that group.
 */
#include "gui/addons/VAddOnsGroupDlg.h"

#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace groupdlg {
namespace {

using Dlg = CVAddOnsGroupDlg;

const CUUID kGroupId(std::string("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"));
const CUUID kParentId(std::string("FABE68A4-B008-4451-9AACD19685DE9047"));

class VAddOnsGroupDlgTest : public kez::test::AppFixture
{
protected:
    void TearDown() override
    {
        // `dialog` is null in tests that never call Open(). The window is destroyed before the
        // object that serves it, and both are gone before the base fixture tears down.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        AppFixture::TearDown();
    }

    void Open(const CVQZTemplateGroup& edited, const std::set<std::wstring>* names)
    {
        // The callers pass temporaries, so the group is copied into a member first; the dialog is
        // given the address of that member and not of the argument.
        group = edited;
        dialog = std::make_unique<Dlg>(&group, names, nullptr);
        ASSERT_TRUE(dialog->Create(Dlg::IDD, nullptr));
    }

    void Type(const wchar_t* text) { dialog->GetDlgItem(Dlg::IDC_ED_NAME)->SetWindowTextW(text); }
    std::wstring Title() const
    {
        std::wstring title;
        dialog->GetWindowText(title);
        return title;
    }
    bool OkEnabled() const { return dialog->GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }
    // The error line's text while it shows, else empty.
    std::wstring Error() const
    {
        CWnd* line = dialog->GetDlgItem(Dlg::IDC_ST_ERROR);
        if (!line->IsWindowVisible())
            return {};
        std::wstring text;
        line->GetWindowText(text);
        return text;
    }

    // Declared before `dialog`, so it is destroyed after it and the address the dialog was given
    // stays valid.
    CVQZTemplateGroup group;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(VAddOnsGroupDlgTest, NewGroupNamesAreCheckedAgainstTheOthers)
{
    const std::set<std::wstring> names = {L"News", L"Sport"};
    Open(CVQZTemplateGroup(CUUID(), "", 0, CUUID()), &names);
    EXPECT_EQ(Title(), L"Create add-on group");
    // An empty name disables OK but is not reported as an error.
    EXPECT_FALSE(OkEnabled());
    EXPECT_EQ(Error(), L"");

    const std::wstring duplicate = L"ERROR: Duplicate add-on group name!";
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* title;
        bool ok;
        std::wstring error;
    };
    // All rows run on the same dialog, so their order matters: each valid name after a duplicate
    // also shows that the error goes away again. "Sport " with its trailing space counts as a
    // different name from "Sport", so the input is not trimmed before the comparison.
    for (const Case& c : std::vector<Case>{
             {L"Weather", L"Create add-on group 'Weather'", true, L""},
             {L"News", L"Create add-on group 'News'", false, duplicate},
             // Letter case counts: another group's name in other letters is free.
             {L"news", L"Create add-on group 'news'", true, L""},
             {L"Sport", L"Create add-on group 'Sport'", false, duplicate},
             {L"Sport ", L"Create add-on group 'Sport '", true, L""},
             {L"", L"Create add-on group", false, L""},
         }) {
        Type(c.typed);
        EXPECT_EQ(Title(), c.title) << c.typed;
        EXPECT_EQ(OkEnabled(), c.ok) << c.typed;
        EXPECT_EQ(Error(), c.error) << c.typed;
    }
    const auto* blinking = static_cast<Dlg::CErrorLine*>(dialog->GetDlgItem(Dlg::IDC_ST_ERROR));
    // The last row left no message showing, so blinking is a lasting setting of the line and not
    // something a duplicate switches on.
    EXPECT_TRUE(blinking->IsTextBlinking());
    EXPECT_EQ(blinking->GetBlinkPeriod(), Dlg::kBlinkPeriod);
}

TEST_F(VAddOnsGroupDlgTest, ExistingGroupNeedsAChangeAndEditsOnlyTheCopy)
{
    const std::set<std::wstring> names = {L"News"};
    Open(CVQZTemplateGroup(kGroupId, "Sport", 3, kParentId), &names);
    EXPECT_EQ(Title(), L"Modify add-on group 'Sport'");
    // The name is valid and not taken; OK is disabled only because nothing has changed yet.
    EXPECT_FALSE(OkEnabled());
    EXPECT_EQ(Error(), L"");

    Type(L"Sports");
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(Title(), L"Modify add-on group 'Sports'");
    Type(L"Sport");
    // Typing the original name back disables OK again, so the comparison is with the original
    // value and not with whether the field was ever touched.
    EXPECT_FALSE(OkEnabled());
    Type(L"News");
    EXPECT_FALSE(OkEnabled());
    EXPECT_EQ(Error(), L"ERROR: Duplicate add-on group name!");
    Type(L"");
    EXPECT_EQ(Title(), L"Modify add-on group");
    EXPECT_FALSE(OkEnabled());
    EXPECT_EQ(Error(), L"");

    Type(L"Sport \u00e9t\u00e9");
    ASSERT_NE(dialog->GetEditedGroup(), nullptr);
    EXPECT_EQ(dialog->GetEditedGroup()->GetName(), "Sport \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(dialog->GetEditedGroup()->GetID(), kGroupId);
    EXPECT_EQ(dialog->GetEditedGroup()->GetSortID(), 3);
    EXPECT_EQ(dialog->GetEditedGroup()->GetParentID(), kParentId);
    // The caller's group stays as it was.
    EXPECT_EQ(group.GetName(), "Sport");
}

TEST_F(VAddOnsGroupDlgTest, WithoutNamesNoNameIsTaken)
{
    // A null set means there is nothing to compare with, so the name refused as a duplicate
    // elsewhere is accepted.
    Open(CVQZTemplateGroup(CUUID(), "", 0, CUUID()), nullptr);
    Type(L"News");
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(Error(), L"");
}

TEST_F(VAddOnsGroupDlgTest, ModalRunHandsBackTheEditedGroupOnOk)
{
    using kez::test::ButtonOf;
    using kez::test::DlgItemOf;
    using kez::test::WindowOf;
    const std::set<std::wstring> names = {L"News"};
    const CVQZTemplateGroup given(kGroupId, "Sport", 3, kParentId);
    Dlg modal(&given, &names, nullptr);
    // DoModal() blocks, so the steps run in order inside its loop. The two WM_COMMAND messages go
    // to the dialog and not through the disabled button, so the dialog must itself refuse an
    // unchanged name and then the duplicate "News". Had either closed it, the group returned could
    // not be named "Weather".
    const INT_PTR result = kez::test::RunModalWithSteps(
        modal, {
                   // Enter while OK is disabled leaves the dialog open.
                   [](QWidget& w) { WindowOf(w)->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); },
                   [](QWidget& w) { DlgItemOf(w, Dlg::IDC_ED_NAME)->SetWindowTextW(L"News"); },
                   [](QWidget& w) { WindowOf(w)->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); },
                   [](QWidget& w) { DlgItemOf(w, Dlg::IDC_ED_NAME)->SetWindowTextW(L"Weather"); },
                   [](QWidget& w) { ButtonOf(w, IDOK)->click(); },
               });
    EXPECT_EQ(result, IDOK);
    ASSERT_NE(modal.GetEditedGroup(), nullptr);
    // Comparing whole groups shows that only the name changed, while id, sort number and parent
    // were carried over.
    EXPECT_EQ(*modal.GetEditedGroup(), CVQZTemplateGroup(kGroupId, "Weather", 3, kParentId));
}

TEST_F(VAddOnsGroupDlgTest, CancelAndMissingGroup)
{
    const CVQZTemplateGroup given(kGroupId, "Sport", 3, kParentId);
    Dlg cancelled(&given, nullptr, nullptr);
    EXPECT_EQ(kez::test::RunModalWithSteps(
                  cancelled, {[](QWidget& w) { kez::test::DlgItemOf(w, Dlg::IDC_ED_NAME)->SetWindowTextW(L"X"); },
                              [](QWidget& w) { kez::test::ButtonOf(w, IDCANCEL)->click(); }}),
              IDCANCEL);
    EXPECT_EQ(given.GetName(), "Sport");

    // Without a group there is nothing to edit: the window is refused.
    Dlg none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.GetEditedGroup(), nullptr);
    // DoModal() returns -1 when no dialog could be created. No steps are needed, as no modal loop
    // starts.
    EXPECT_EQ(none.DoModal(), -1);
}

} // namespace
} // namespace groupdlg
