/*
 * Checks the control in which add-on values are entered as search criteria. The fixture creates it
 * under a parent window and fills it with two published templates and a draft; tests then click
 * template checks, type into value fields and collect the result as a set of SSearchAddOnValue.
 * Such a set is also written to an attribute text, read back and shown in a second control. Two
 * more tests cover the fill modes and the factory that makes the control.
 */
#include "gui/addons/SearchAddOnsCtrl.h"

#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/platform/ui/CheckButton.h"
#include "support/MessageBoxResponder.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;
using kez::addons::CSearchAddOnsCtrl;
using kez::search::SSearchAddOnValue;

namespace {

const CUUID kGroup("60000000-0000-4000-8000000000000001");
const CUUID kColour("70000000-0000-4000-8000000000000001");
const CUUID kSize("70000000-0000-4000-8000000000000002");
const CUUID kDraft("70000000-0000-4000-8000000000000003");
const CUUID kName("80000000-0000-4000-8000000000000001");
const CUUID kShade("80000000-0000-4000-8000000000000002");
const CUUID kWidth("80000000-0000-4000-8000000000000003");
const CUUID kDraftEntry("80000000-0000-4000-8000000000000004");

// All entries are strings. A refused entry is reported with EXPECT_TRUE, because ASSERT returns
// without a value and cannot be used in a function that returns one.
CVQZTemplate Template(const CUUID& id, const std::string& name, std::vector<std::pair<CUUID, std::string>> entries,
                      EVStage stage = eStagePublished)
{
    CVQZTemplateValues values(id);
    values.SetName(name);
    values.SetStage(stage);
    values.SetGroupID(kGroup);
    CVQZTemplateData data;
    for (const auto& [entryId, entryName] : entries)
        EXPECT_TRUE(data.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase(entryName, entryId, eDataTypeString))));
    return CVQZTemplate(values, data);
}

// Made on the first call and then shared by the tests. The set sorts its templates, so nothing may
// rely on the order in which they are listed here.
const std::set<CVQZTemplate>& Templates()
{
    static const std::set<CVQZTemplate> templates = {
        Template(kColour, "Colour", {{kName, "Name"}, {kShade, "Shade"}}),
        Template(kSize, "Size", {{kWidth, "Width"}}),
        Template(kDraft, "Draft", {{kDraftEntry, "Pending"}}, eStageDraft),
    };
    return templates;
}

class SearchAddOnsCtrlTest : public kez::test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Make needs this window as the parent. A fatal failure in SetUp keeps the test body from
        // running without it.
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 520, 400}, nullptr, 0));
    }

    // A control made and filled for server 1 with the three templates.
    void Make(CSearchAddOnsCtrl& ctrl)
    {
        // ASSERT leaves only this function, so callers wrap Make in ASSERT_NO_FATAL_FAILURE to
        // stop the test too.
        ASSERT_TRUE(ctrl.Create(parent, 5013, RECT{0, 0, 500, 380}));
        EXPECT_GT(ctrl.Fill(1, {CVQZTemplateGroup(kGroup, "Group", 0, CUUID())}, Templates()), 0);
    }
    static CWnd* Value(CSearchAddOnsCtrl& ctrl, const CUUID& entry)
    {
        // An entry the editor does not show gives null, which Text turns into an empty string.
        const CVAddOnsCtrl::SEntryControls* controls = ctrl.GetEditor().FindEntry(entry);
        return controls ? controls->value : nullptr;
    }
    static std::wstring Text(CSearchAddOnsCtrl& ctrl, const CUUID& entry)
    {
        std::wstring text;
        if (CWnd* value = Value(ctrl, entry))
            value->GetWindowText(text);
        return text;
    }
    static void ClickCheck(CSearchAddOnsCtrl& ctrl, const CUUID& templateId)
    {
        auto* check = dynamic_cast<CCheckButton*>(ctrl.GetEditor().GetTemplateCheck(templateId));
        ASSERT_NE(check, nullptr);
        check->CheckBox()->click();
        QCoreApplication::processEvents();
    }

    kez::test::MessageBoxResponder responder;
    CWnd parent;
};

TEST_F(SearchAddOnsCtrlTest, CheckedEntriesAreHandedOutAsValuesAndComeBackFromTheirAttribute)
{
    CSearchAddOnsCtrl ctrl;
    ASSERT_NO_FATAL_FAILURE(Make(ctrl));
    EXPECT_TRUE(ctrl.HasContent());
    EXPECT_FALSE(ctrl.HasCheckedEntry());
    ClickCheck(ctrl, kColour);
    ASSERT_NE(Value(ctrl, kName), nullptr);
    Value(ctrl, kName)->SetWindowTextW(L"red*");
    EXPECT_TRUE(ctrl.HasCheckedEntry());

    std::set<SSearchAddOnValue> values;
    // The flag passed here comes back as the last member of the value: true in this test, false in
    // the one that fills kWidth.
    ctrl.GetEnteredAddons(values, true);
    const std::set<SSearchAddOnValue> expected = {{kColour, kName, L"red*", true}};
    EXPECT_EQ(values, expected) << "an empty field gives no value";

    // The test fixes no format for this text, only that it is not empty and reads back to the same
    // values.
    const std::string attribute = ctrl.GetAttributeFromAddons(values);
    EXPECT_FALSE(attribute.empty());
    std::set<SSearchAddOnValue> back;
    EXPECT_TRUE(ctrl.GetAddonsFromAttribute(Templates(), attribute, back));
    EXPECT_EQ(back, expected);
    // A control that was never filled writes a text that reads back to the same values.
    EXPECT_TRUE(ctrl.GetAddonsFromAttribute(Templates(), CSearchAddOnsCtrl().GetAttributeFromAddons(values), back));
    EXPECT_EQ(back, expected);

    // Shown in another control, the values check their template.
    ctrl.GetEditor().DestroyWindow();
    // Shares the parent and the id 5013 with the first control, whose editor window has been
    // destroyed by now.
    CSearchAddOnsCtrl shown;
    ASSERT_NO_FATAL_FAILURE(Make(shown));
    shown.SetAddons(back);
    EXPECT_EQ(Text(shown, kName), L"red*");
    EXPECT_TRUE(shown.HasCheckedEntry());
    std::set<SSearchAddOnValue> again;
    shown.GetEnteredAddons(again, true);
    EXPECT_EQ(again, expected);
}

TEST_F(SearchAddOnsCtrlTest, AttributesThatCannotBeReadGiveNoValues)
{
    // Neither created nor filled: writing and reading attributes needs just the values and the
    // templates passed in.
    CSearchAddOnsCtrl ctrl;
    std::set<SSearchAddOnValue> values;
    const std::string known = ctrl.GetAttributeFromAddons({{kColour, kName, L"red", false}});
    const std::string unknownTemplate =
        ctrl.GetAttributeFromAddons({{CUUID("70000000-0000-4000-8000000000000009"), kName, L"red", false}});
    const std::string unknownEntry =
        ctrl.GetAttributeFromAddons({{kColour, CUUID("80000000-0000-4000-8000000000000009"), L"red", false}});
    struct Case
    {
        const char* label;
        std::string attribute;
        bool read;
    };
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"not XML", "<a t=\"1\"><v>red</v></a>", false},
        {"template not on the server", unknownTemplate, false},
        {"entry the template does not have", unknownEntry, false},
        {"known", known, true},
    };
    for (const Case& c : cases) {
        // The set starts with an old value. A failed read must empty it and a good one must
        // replace it, so the size is 0 or 1 but never 2.
        values = {{kSize, kWidth, L"old", false}};
        EXPECT_EQ(ctrl.GetAddonsFromAttribute(Templates(), c.attribute, values), c.read) << c.label;
        EXPECT_EQ(values.size(), c.read ? 1u : 0u) << c.label;
    }
    EXPECT_TRUE(ctrl.GetAttributeFromAddons({}).empty());
}

TEST_F(SearchAddOnsCtrlTest, TypedValuesOfUncheckedTemplatesAreCheckedOnRequest)
{
    CSearchAddOnsCtrl ctrl;
    ASSERT_NO_FATAL_FAILURE(Make(ctrl));
    // Nothing is typed yet, so there is nothing to check and the answer is false. Once Width holds
    // 12, the second call checks its template Size, although nobody clicked it.
    EXPECT_FALSE(ctrl.CheckEntriesWithValues());
    ASSERT_NE(Value(ctrl, kWidth), nullptr);
    Value(ctrl, kWidth)->SetWindowTextW(L"12");
    EXPECT_TRUE(ctrl.CheckEntriesWithValues());
    EXPECT_TRUE(ctrl.HasCheckedEntry());
    std::set<SSearchAddOnValue> values;
    ctrl.GetEnteredAddons(values, false);
    EXPECT_EQ(values, (std::set<SSearchAddOnValue>{{kSize, kWidth, L"12", false}}));
}

TEST_F(SearchAddOnsCtrlTest, TheFillModesDecideWhetherDraftsAreShown)
{
    struct Case
    {
        const char* label;
        // False skips SetFillModes, so that case tests the modes a new control starts with.
        bool setModes;
        bool searchMode;
        bool draftShown;
    };
    const Case cases[] = {
        {"the search form's modes", false, true, true},
        {"search mode", true, true, true},
        {"the wizard page's modes", true, false, false},
    };
    for (const Case& c : cases) {
        CSearchAddOnsCtrl ctrl;
        if (c.setModes)
            ctrl.SetFillModes(true, c.searchMode, true);
        ASSERT_NO_FATAL_FAILURE(Make(ctrl));
        EXPECT_EQ(ctrl.GetEditor().FindTemplate(kDraft) != nullptr, c.draftShown) << c.label;
        EXPECT_NE(ctrl.GetEditor().FindTemplate(kColour), nullptr) << c.label;
    }
}

TEST_F(SearchAddOnsCtrlTest, TheInstalledFactoryMakesTheValueEditor)
{
    // The factory is shared by the whole program. Clearing it first shows that the install call
    // provides it, and the previous one is put back at the end; the check in between is an EXPECT,
    // so a failure does not skip that step.
    const kez::search::SearchAddOnsCtrlFactory previous = kez::search::SetSearchAddOnsCtrlFactory(nullptr);
    kez::addons::InstallSearchAddOnsCtrl();
    const auto made = kez::search::CreateSearchAddOnsCtrl();
    EXPECT_NE(dynamic_cast<CSearchAddOnsCtrl*>(made.get()), nullptr);
    kez::search::SetSearchAddOnsCtrlFactory(previous);
}

} // namespace
