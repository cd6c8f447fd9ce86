// The deploy wizard's add-ons page with the real value editor: stored criteria shown, entered
// ones handed to the task's attribute text.
#include "gui/addons/SearchAddOnsCtrl.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/tasks/PropPageDeploySearchCriteria.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "support/MessageBoxResponder.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace NVQZAddons;
using kez::search::SSearchAddOnValue;
using AddOnsData = CPropPageDeploySearchAssignedAddOns::SData;

namespace {

// The ids only have to differ from one another: kGroup is the group of both templates, kColour and
// kSize identify the templates, kName and kWidth the entry inside each.
const CUUID kGroup("60000000-0000-4000-8000000000000001");
const CUUID kColour("70000000-0000-4000-8000000000000001");
const CUUID kSize("70000000-0000-4000-8000000000000002");
const CUUID kName("80000000-0000-4000-8000000000000001");
const CUUID kWidth("80000000-0000-4000-8000000000000003");

// Builds a published template of the shared group with a single string entry. An entry that is
// refused fails the running test, but the template is still returned.
CVQZTemplate Template(const CUUID& id, const std::string& name, const CUUID& entry, const std::string& entryName)
{
    CVQZTemplateValues values(id);
    values.SetName(name);
    values.SetStage(eStagePublished);
    values.SetGroupID(kGroup);
    CVQZTemplateData data;
    EXPECT_TRUE(data.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase(entryName, entry, eDataTypeString))));
    return CVQZTemplate(values, data);
}

const std::set<CVQZTemplate>& Templates()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the editor is filled and read with the same set.
    static const std::set<CVQZTemplate> templates = {Template(kColour, "Colour", kName, "Name"),
                                                     Template(kSize, "Size", kWidth, "Width")};
    return templates;
}

// The value editor with the templates of a server the sheet has none of (it runs for no server).
class CServerAddOnsCtrl : public kez::addons::CSearchAddOnsCtrl
{
public:
    // The groups and templates passed in are ignored in favour of the fixed ones; the server id
    // goes through unchanged.
    int Fill(std::uint16_t serverId, const std::set<CVQZTemplateGroup>&, const std::set<CVQZTemplate>&) override
    {
        return CSearchAddOnsCtrl::Fill(serverId, {CVQZTemplateGroup(kGroup, "Group", 0, CUUID())}, Templates());
    }
    bool GetAddonsFromAttribute(const std::set<CVQZTemplate>&, const std::string& attribute,
                                std::set<SSearchAddOnValue>& values) override
    {
        // Decoding needs the same templates that Fill shows, so the argument is replaced here as
        // well. That is why Read can pass an empty set.
        return CSearchAddOnsCtrl::GetAddonsFromAttribute(Templates(), attribute, values);
    }
    static std::unique_ptr<kez::search::ISearchAddOnsCtrl> Make() { return std::make_unique<CServerAddOnsCtrl>(); }
};

class DeploySearchAddOnsPageTest : public ::testing::Test
{
protected:
    // The setter returns the factory installed before. The destructor puts it back, so the
    // replacement lasts for one test and does not leak into others in the same program.
    DeploySearchAddOnsPageTest() : m_previous(kez::search::SetSearchAddOnsCtrlFactory(&CServerAddOnsCtrl::Make)) {}
    ~DeploySearchAddOnsPageTest() override { kez::search::SetSearchAddOnsCtrlFactory(m_previous); }
    // Also called by hand between the cases of a loop, so it has to cope with a second call: sheet
    // is null by then. The page pointer is not reset and must not be used until Open sets it
    // again.
    void TearDown() override
    {
        if (sheet && sheet->GetSafeHwnd())
            sheet->DestroyWindow(); // the sheet deletes its pages and itself
        sheet = nullptr;
    }

    // A search-based sheet of no server with the three search pages.
    void Open(const AddOnsData& addOns, bool existing, bool withEditor = true)
    {
        // The two constructors take nullptr and 12 in opposite order, so arguments cannot be
        // copied from one branch to the other.
        if (!existing)
            sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindSearchBased, L"Create a new search based deploy task",
                                         nullptr, 12, 255, false, true, true, 0);
        else
            sheet = new CPropSheetDeploy(CPropSheetDeploy::eKindSearchBased, L"Properties of deploy task 'T'", 12,
                                         nullptr, 255, true, true, true, 0, {});
        auto* basic = new CPropPageDeploySearchBasic(sheet);
        auto* advanced = new CPropPageDeploySearchAdvanced(sheet);
        page = new CPropPageDeploySearchAssignedAddOns(sheet);
        // The data is set before the sheet and its windows exist, so the page starts out with it
        // and does not see it as a later edit.
        page->SetData(addOns);
        sheet->m_pPropPageDeploySearchBasic = basic;
        sheet->m_pPropPageDeploySearchAdvanced = advanced;
        sheet->m_pPropPageDeploySearchAssignedAddOns = page;
        sheet->AddPage(basic);
        sheet->AddPage(advanced);
        sheet->AddPage(page);
        // A fatal assertion only leaves Open itself. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too and does not go on with a page that
        // has no window.
        ASSERT_TRUE(sheet->Create(nullptr));
        sheet->SetActivePage(page);
        ASSERT_TRUE(page->GetSafeHwnd());
        // withEditor is the expected outcome, not a setting: whether there is an editor follows
        // from the installed factory and the templates it can show.
        ASSERT_EQ(page->IsEditorAvailable(), withEditor);
    }
    // The cast holds only while the installed factory makes a CSearchAddOnsCtrl or a class derived
    // from it, so this must not be called after opening without an editor.
    CVAddOnsCtrl& Editor() { return static_cast<kez::addons::CSearchAddOnsCtrl*>(page->GetAddOnsCtrl())->GetEditor(); }
    CWnd* Value(const CUUID& entry)
    {
        const CVAddOnsCtrl::SEntryControls* controls = Editor().FindEntry(entry);
        return controls ? controls->value : nullptr;
    }
    // Gives an empty text both for an empty field and for an entry that has no controls; tests
    // that need to tell them apart check Value first.
    std::wstring Text(const CUUID& entry)
    {
        std::wstring text;
        if (CWnd* value = Value(entry))
            value->GetWindowText(text);
        return text;
    }
    // Clicks the inner Qt box instead of setting its state, so the code connected to a click runs
    // as it would for a user. Pending events are then processed before the test looks at the
    // result.
    void ClickCheck(const CUUID& templateId)
    {
        auto* check = dynamic_cast<CCheckButton*>(Editor().GetTemplateCheck(templateId));
        ASSERT_NE(check, nullptr);
        check->CheckBox()->click();
        QCoreApplication::processEvents();
    }
    CCheckButton& UseCheck()
    {
        return *dynamic_cast<CCheckButton*>(
            page->GetDlgItem(CPropPageDeploySearchAssignedAddOns::IDC_CB_USE_SEARCH_IN_ADDONS));
    }
    // Turns attribute text back into values, so tests compare what was stored and do not depend on
    // how the text is written. An editor made just for this call does the decoding.
    static std::set<SSearchAddOnValue> Read(const std::string& attribute)
    {
        std::set<SSearchAddOnValue> values;
        CServerAddOnsCtrl().GetAddonsFromAttribute({}, attribute, values);
        return values;
    }

    kez::test::MessageBoxResponder boxes{IDOK};
    kez::search::SearchAddOnsCtrlFactory m_previous;
    CPropSheetDeploy* sheet = nullptr;
    CPropPageDeploySearchAssignedAddOns* page = nullptr;
};

TEST_F(DeploySearchAddOnsPageTest, ANewTaskShowsTheEditorAndYieldsTheEnteredValues)
{
    ASSERT_NO_FATAL_FAILURE(Open(AddOnsData(), false));
    EXPECT_FALSE(page->GetDlgItem(CPropPageDeploySearchAssignedAddOns::IDC_ST_NOT_AVAILABLE)->IsWindowVisible());
    EXPECT_EQ(UseCheck().GetCheck(), BST_UNCHECKED);
    // The preset text shows that the output is overwritten: with the search switched off it has to
    // come back empty, not untouched.
    std::string attribute = "old";
    page->GetAttributeFromAddons(attribute);
    EXPECT_TRUE(attribute.empty());

    // Setting the check state does not run the page's handler, so the handler is called
    // explicitly.
    UseCheck().SetCheck(BST_CHECKED);
    page->OnBnClickedCbUseSearchInAddOns();
    // The attribute is read below without validating the page, so the template is checked first;
    // the next test covers a value typed under an unchecked one.
    ClickCheck(kColour);
    ASSERT_NE(Value(kName), nullptr);
    Value(kName)->SetWindowTextW(L"red*");
    page->GetAttributeFromAddons(attribute);
    // The basic page's free-text search marks the values.
    EXPECT_EQ(Read(attribute), (std::set<SSearchAddOnValue>{{kColour, kName, L"red*", sheet->IsToUseFreetext()}}));
}

TEST_F(DeploySearchAddOnsPageTest, StoredCriteriaAreShownAndValidationChecksTypedValues)
{
    // The text is written by the editor itself, which keeps the test free of assumptions about its
    // format.
    const std::string stored = CServerAddOnsCtrl().GetAttributeFromAddons({{kColour, kName, L"blue", false}});
    const AddOnsData data(stored, 255);
    // The text is decoded while the data object is built, with the editor from the installed
    // factory. Without an editor setAddons would stay empty and only the text would be kept.
    ASSERT_EQ(data.setAddons.size(), 1u);
    EXPECT_TRUE(data.bIsToUseSearchInAddOns);
    ASSERT_NO_FATAL_FAILURE(Open(data, true));
    EXPECT_EQ(UseCheck().GetCheck(), BST_CHECKED);
    EXPECT_EQ(Text(kName), L"blue");
    std::string attribute;
    page->GetAttributeFromAddons(attribute);
    // The value was stored with its last member false but is expected with the sheet's free-text
    // state: the flag is taken from the sheet, not from the stored value.
    EXPECT_EQ(Read(attribute), (std::set<SSearchAddOnValue>{{kColour, kName, L"blue", sheet->IsToUseFreetext()}}));

    // A value typed into a template left unchecked counts once the page is validated.
    ASSERT_NE(Value(kWidth), nullptr);
    Value(kWidth)->SetWindowTextW(L"12");
    EXPECT_TRUE(page->Validate());
    page->GetAttributeFromAddons(attribute);
    EXPECT_EQ(Read(attribute), (std::set<SSearchAddOnValue>{{kColour, kName, L"blue", sheet->IsToUseFreetext()},
                                                            {kSize, kWidth, L"12", sheet->IsToUseFreetext()}}));
}

} // namespace

// Without entries to show the page says why: no editor installed, or a server without add-on
// templates.
TEST_F(DeploySearchAddOnsPageTest, TheNoticeTellsWhyNoEntriesAreShown)
{
    using Factory = kez::search::SearchAddOnsCtrlFactory;
    struct SCase
    {
        const char* name;
        Factory factory;
        const wchar_t* notice;
    };
    // Unlike CServerAddOnsCtrl, the plain editor works with the templates the sheet passes on, and
    // a sheet of server 255 has none.
    const Factory real = [] {
        return std::unique_ptr<kez::search::ISearchAddOnsCtrl>(std::make_unique<kez::addons::CSearchAddOnsCtrl>());
    };
    const SCase cases[] = {
        {"no editor installed", nullptr, CPropPageDeploySearchAssignedAddOns::kNotAvailableText},
        {"no templates on the server", real, CPropPageDeploySearchAssignedAddOns::kNoTemplatesText},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the factory set by the fixture. The fixture's destructor still restores the one
        // from before the test, whatever is installed here.
        kez::search::SetSearchAddOnsCtrlFactory(c.factory);
        // No editor is expected in the second case either, although one can be made: an editor
        // without entries counts as not available, and only the notice differs.
        ASSERT_NO_FATAL_FAILURE(Open(AddOnsData(), false, false));
        CWnd* notice = page->GetDlgItem(CPropPageDeploySearchAssignedAddOns::IDC_ST_NOT_AVAILABLE);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->IsWindowVisible());
        std::wstring text;
        notice->GetWindowText(text);
        EXPECT_EQ(text, c.notice);
        // The next case needs a sheet built with its own factory, so this one is destroyed first.
        TearDown();
    }
}
