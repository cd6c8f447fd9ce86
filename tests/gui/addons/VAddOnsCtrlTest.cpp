/*
 * Checks the editor that lists add-on templates with a check and a value field per entry, from
 * filling it to collecting the changed assignment. CSource supplies the add-ons the objects
 * already have, CTestAddOnsCtrl answers the calls that would need a server or open a dialog, and
 * CParent records change notifications. Tests call Fill, click or type, let pending events run,
 * and then look at the controls, the recorded codes or the collected sets. A new Fill replaces the
 * earlier content, so controls are looked up again after it.
 */
#include "gui/addons/VAddOnsCtrl.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/EditXML.h"
#include "gui/addons/IsoDateTime.h"
#include "gui/addons/VAssignedAddOns.h"
#include "gui/addons/VAssignedAddOnsInterface.h"
#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "support/MessageBoxResponder.h"
#include "support/ScopedTimeZone.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;

namespace addonsctrl {
namespace {

using CColorDateTime = CColorCtrl<CFontCtrl<CDateTimeCtrl>>;

const CUUID kGroup("60000000-0000-4000-8000000000000001");
const CUUID kTemplate("70000000-0000-4000-8000000000000001");
const CUUID kOther("70000000-0000-4000-8000000000000002");
const CUUID kEntry("80000000-0000-4000-8000000000000001");
const CUUID kEntry2("80000000-0000-4000-8000000000000002");
const CUUID kKnownObject("90000000-0000-4000-8000000000000001");

// An XML entry also needs its file sub-entries, which later carry the title and extension of the
// loaded file.
CVQZTemplateEntry Entry(const CUUID& id, EVDataType type, const std::string& name = "Value")
{
    CVQZTemplateEntry entry(CVQZTemplateEntryBase(name, id, type));
    if (type == eDataTypeXML)
        entry.SetXMLFileSubEntries();
    return entry;
}

// The group defaults to the only one that the fixture's Fill passes; an empty CUUID makes the
// template ungrouped.
CVQZTemplate Template(const CUUID& id, std::vector<CVQZTemplateEntry> entries, EVStage stage = eStagePublished,
                      const CUUID& group = kGroup)
{
    CVQZTemplateValues values(id);
    values.SetName("Template");
    values.SetStage(stage);
    values.SetGroupID(group);
    CVQZTemplateData data;
    for (const CVQZTemplateEntry& entry : entries)
        EXPECT_TRUE(data.AddSubEntry(entry));
    return CVQZTemplate(values, data);
}

// The objects' add-ons of a view.
class CSource : public CVAssignedAddOnsInterface
{
public:
    // The number of objects is set apart from the add-ons, so it can be larger: two objects with
    // one add-on give a partly assigned template.
    explicit CSource(std::uint64_t objects) : m_objects(objects) {}
    // One call stands for one object that carries the template. Repeated calls with the same id
    // give the template several add-ons, each with its own values.
    void Add(const CUUID& templateId, std::vector<std::pair<CUUID, std::string>> values)
    {
        auto* addOn = new CVAssignedAddOn;
        for (auto& [id, value] : values)
            addOn->AddEntry(id, new CVAssignedAddOnEntry(value));
        m_assigned.Add(templateId, addOn);
    }
    std::uint64_t GetNumberOfObjects() const override { return m_objects; }
    // Leaves the decision to the base class's function, so the tests run the real rule for telling
    // full from partial assignment.
    std::uint32_t GetTemplateAssignment(const CUUID& templateId,
                                        const std::vector<CVAssignedAddOn*>** addOns) const override
    {
        return CVAssignedAddOnsInterface::GetTemplateAssignment(m_assigned, m_objects, templateId, addOns);
    }

private:
    std::uint64_t m_objects;
    CVAssignedAddOns m_assigned;
};

// The editor with the server seams answered by the test.
class CTestAddOnsCtrl : public CVAddOnsCtrl
{
public:
    bool haveSession = true;
    // Id 2 is the one GetLoggedInUserId returns, so the current-user token has to lead to jane.
    std::map<unsigned short, std::wstring> users{{1, L"Administrator"}, {2, L"jane"}, {3, L"paul"}};
    // While this is empty, EditValue acts like a cancelled dialog.
    std::function<INT_PTR(const std::wstring&, std::wstring&, bool)> editValue;

protected:
    class CLease : public CConnectionLease
    {
    public:
        // The lease alone says that a session exists. Its connection is null, so the paths tested
        // here have to get by without using it.
        const CKezDbI* GetConnection() const override { return nullptr; }
    };
    std::unique_ptr<CConnectionLease> BorrowConnection(std::uint16_t, const std::wstring&) override
    {
        return haveSession ? std::make_unique<CLease>() : nullptr;
    }
    void GetUserList(std::uint16_t, std::map<unsigned short, std::wstring>& out) override { out = users; }
    unsigned short GetLoggedInUserId(std::uint16_t) override { return 2; }
    bool ExistsObjectOrTask(std::uint16_t, const CUUID& uuid) override { return uuid == kKnownObject; }

public:
    std::wstring loadPath;
    // In the XML file test, 2 leads to saving a copy and 1 to emptying the field.
    int askAnswer = 0;
    std::wstring proposed;
    std::wstring savePath;

protected:
    int AskXMLAction() override { return askAnswer; }
    bool ChooseXMLFileToLoad(std::wstring& path, std::wstring& title, std::wstring& extension) override
    {
        path = loadPath;
        title = L"layout";
        extension = L"vdx";
        return true;
    }
    bool ChooseXMLFileToSave(const std::wstring& name, const std::wstring&, std::wstring& path) override
    {
        proposed = name;
        path = savePath;
        // An empty savePath acts like a cancelled file dialog.
        return !savePath.empty();
    }
    INT_PTR EditValue(const std::wstring& name, std::wstring& value, bool editable) override
    {
        return editValue ? editValue(name, value, editable) : IDCANCEL;
    }
};

// Keeps just the two change notifications, in the order they arrive, and passes all commands on to
// CWnd. With the list a test can tell one notification from two.
class CParent : public CWnd
{
public:
    std::vector<WORD> codes;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const WORD code = HIWORD(wParam);
        if (code == CVAddOnsCtrl::kNotifyModified || code == CVAddOnsCtrl::kNotifyUnmodified)
            codes.push_back(code);
        return CWnd::OnCommand(wParam, lParam);
    }
};

class VAddOnsCtrlTest : public kez::test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 520, 400}, nullptr, 0));
        ASSERT_TRUE(ctrl.Create(RECT{0, 0, 500, 380}, &parent, 77, true));
    }

    // Without a source there are no objects to read from, and the entries show their defaults.
    // Outside search mode drafts are left out.
    std::uint64_t Fill(const std::set<CVQZTemplate>& templates, CVAssignedAddOnsInterface* source = nullptr,
                       bool searchMode = false)
    {
        return ctrl.Fill({CVQZTemplateGroup(kGroup, "Group", 0, CUUID())}, templates, 1, source, true, searchMode,
                         true);
    }
    CWnd* Value(const CUUID& entry = kEntry)
    {
        const CVAddOnsCtrl::SEntryControls* controls = ctrl.FindEntry(entry);
        return controls ? controls->value : nullptr;
    }
    // Asks the editor's own GetControlText and not the window text, so a date comes back as its
    // UTC text and not in the form the picker displays.
    std::wstring Text(const CUUID& entry = kEntry)
    {
        std::wstring text;
        CVAddOnsCtrl::GetControlText(Value(entry), text);
        return text;
    }
    // Runs queued events, so that reactions a change has posted are done before the test looks at
    // their result.
    void Pump() { QCoreApplication::processEvents(); }
    void ClickCheck(const CUUID& templateId)
    {
        auto* check = dynamic_cast<CCheckButton*>(ctrl.GetTemplateCheck(templateId));
        ASSERT_NE(check, nullptr);
        check->CheckBox()->click();
        Pump();
    }

    kez::test::MessageBoxResponder responder;
    CParent parent;
    // Declared after parent and so destroyed before it; the editor object never outlives its
    // parent.
    CTestAddOnsCtrl ctrl;
};

TEST_F(VAddOnsCtrlTest, EachDataTypeGetsItsValueFieldAndButtons)
{
    struct Case
    {
        const char* name;
        EVDataType type;
        bool proposals;
        bool users;
        bool searchMode;
        std::function<bool(CWnd*)> isKind;
        const wchar_t* entryButton; // null: none
        bool xmlButton;
    };
    // The null pointer only carries a type, from which the lambda deduces T. typeid on the control
    // then asks for exactly that class, whereas a dynamic_cast would also accept a class derived
    // from it.
    const auto is = [](auto* probe) {
        using T = std::remove_pointer_t<decltype(probe)>;
        return [](CWnd* w) { return w && typeid(*w) == typeid(T); };
    };
    // Proposals or a user list turn the field into a combo box, whose class still follows the data
    // type. Search mode makes a date a plain text field and takes the file button from XML, while
    // the entry button stays.
    const Case cases[] = {
        {"String", eDataTypeString, false, false, false, is((CEditString*)nullptr), L"E", false},
        {"UUID", eDataTypeUUID, false, false, false, is((CEditUUIDDropable*)nullptr), L"P", false},
        {"Number", eDataTypeNumber, false, false, false, is((CEditLong*)nullptr), nullptr, false},
        {"Date", eDataTypeDate, false, false, false, is((CColorDateTime*)nullptr), nullptr, false},
        {"XML", eDataTypeXML, false, false, false, is((CEditXML*)nullptr), L"E", true},
        {"unknown type", eDataTypeUnknown, false, false, false, is((CEdit*)nullptr), nullptr, false},
        {"String with proposals", eDataTypeString, true, false, false, is((CSpecialStringComboBox*)nullptr), L"E",
         false},
        {"UUID with proposals", eDataTypeUUID, true, false, false, is((CSpecialUUIDDropableComboBox*)nullptr), L"P",
         false},
        {"Number with proposals", eDataTypeNumber, true, false, false, is((CSpecialLongComboBox*)nullptr), nullptr,
         false},
        {"Date with proposals", eDataTypeDate, true, false, false, is((CComboBox*)nullptr), nullptr, false},
        {"users", eDataTypeString, false, true, false, is((CSpecialStringComboBox*)nullptr), L"E", false},
        {"Date in search mode", eDataTypeDate, false, false, true, is((CEditString*)nullptr), L"E", false},
        {"XML in search mode", eDataTypeXML, false, false, true, is((CEditXML*)nullptr), L"E", false},
    };
    for (const Case& c : cases) {
        CVQZTemplateEntry entry = Entry(kEntry, c.type);
        // One proposal is enough to switch to a combo box. It is a string sub-entry whatever the
        // entry's own type is.
        if (c.proposals)
            entry.AddSubEntry(CVQZTemplateEntryBase("12", eDataTypeString, false, "", ""));
        if (c.users)
            entry.SetEntrySource(eEntrySourceAllUsers);
        Fill({Template(kTemplate, {entry})}, nullptr, c.searchMode);
        const CVAddOnsCtrl::SEntryControls* controls = ctrl.FindEntry(kEntry);
        ASSERT_NE(controls, nullptr) << c.name;
        EXPECT_TRUE(c.isKind(controls->value))
            << c.name << ": " << (controls->value ? typeid(*controls->value).name() : "none");
        EXPECT_EQ(controls->xmlButton != nullptr, c.xmlButton) << c.name;
        ASSERT_EQ(controls->entryButton != nullptr, c.entryButton != nullptr) << c.name;
        if (c.entryButton) {
            std::wstring caption;
            controls->entryButton->GetWindowText(caption);
            EXPECT_EQ(caption, c.entryButton) << c.name;
        }
    }
}

TEST_F(VAddOnsCtrlTest, TypedValuesAreCheckedWhenTheAssignmentIsCollected)
{
    struct Case
    {
        EVDataType type;
        const wchar_t* typed;
        bool valid;
    };
    // 4-2 uses only characters that occur in numbers and still is none, and 99999999999 does not
    // fit into 32 bits. An empty number passes because the entry is not mandatory.
    const Case cases[] = {
        {eDataTypeNumber, L"42", true},
        {eDataTypeNumber, L"-7", true},
        {eDataTypeNumber, L"4-2", false},
        {eDataTypeNumber, L"99999999999", false},
        {eDataTypeUUID, L"90000000-0000-4000-8000-000000000001", true},
        {eDataTypeUUID, L"90000000-0000-4000-8000", false},
        {eDataTypeString, L"any text at all", true},
        {eDataTypeNumber, L"", true},
    };
    for (const Case& c : cases) {
        Fill({Template(kTemplate, {Entry(kEntry, c.type)})}, nullptr);
        ClickCheck(kTemplate);
        ASSERT_NE(Value(), nullptr);
        Value()->SetWindowTextW(c.typed);
        std::set<CVQZAddon> addons;
        std::set<CUUID> removed;
        // A bad value makes the call answer false and keeps its template out of addons. Nothing
        // was assigned before, so removed stays empty in both cases.
        EXPECT_EQ(ctrl.GetChangedAddons(addons, removed), c.valid) << c.typed;
        ASSERT_EQ(addons.size(), c.valid ? 1u : 0u) << c.typed;
        if (c.valid) {
            EXPECT_EQ(addons.begin()->GetAddonData().GetSubEntry(0)->GetValue(),
                      kez::utils::WideToUtf8(std::wstring(c.typed)));
        }
        EXPECT_TRUE(removed.empty());
    }
}

TEST_F(VAddOnsCtrlTest, TheObjectsShowTheirCommonValueTheDefaultOrMixedValues)
{
    struct Case
    {
        const char* name;
        std::uint64_t objects;
        std::vector<const char*> values; // one add-on per value; null: its add-on lacks the entry
        bool proposals;
        std::wstring shown;
        std::wstring cueOrSelected;
    };
    // The result depends on all add-ons of the template. 12, 12, 12 shows 12; with a 13 among them
    // a combo box selects the mixed marker, while an edit field shows the default and puts the
    // marker in its cue banner. An add-on without the entry leads to the default and no banner,
    // wherever it stands: first, last or between two equal values. One add-on for two objects
    // leaves text and banner empty.
    const Case cases[] = {
        {"all equal, combo", 3, {"12", "12", "12"}, true, L"12", L"12"},
        {"two distinct, combo", 3, {"12", "12", "13"}, true, L"<mixed values!>", L"<mixed values!>"},
        {"two distinct, edit", 2, {"a", "b"}, false, L"the default", L"<mixed values!>"},
        {"all without value", 2, {"", ""}, false, L"the default", L""},
        {"only some carry it", 2, {"a"}, false, L"", L""},
        {"the last add-on lacks the entry", 2, {"a", nullptr}, false, L"the default", L""},
        {"the first add-on lacks the entry", 2, {nullptr, "a"}, false, L"the default", L""},
        {"one between equal values lacks it", 3, {"a", nullptr, "a"}, false, L"the default", L""},
    };
    for (const Case& c : cases) {
        CVQZTemplateEntry entry = Entry(kEntry, eDataTypeString);
        entry.SetDefault("the default");
        if (c.proposals) {
            // Both values are offered as proposals, so the mixed marker cannot be the result of a
            // value missing from the list.
            entry.AddSubEntry(CVQZTemplateEntryBase("12", eDataTypeString, false, "", ""));
            entry.AddSubEntry(CVQZTemplateEntryBase("13", eDataTypeString, false, "", ""));
        }
        CSource source(c.objects);
        for (const char* value : c.values) {
            // A null still adds an add-on, but one with another entry. The object thus carries the
            // template while kEntry is absent from it.
            if (value != nullptr)
                source.Add(kTemplate, {{kEntry, value}});
            else
                source.Add(kTemplate, {{kEntry2, "other"}});
        }
        Fill({Template(kTemplate, {entry})}, &source);
        CWnd* value = Value();
        ASSERT_NE(value, nullptr) << c.name;
        std::wstring shown;
        value->GetWindowText(shown);
        EXPECT_EQ(shown, c.shown) << c.name;
        if (auto* combo = dynamic_cast<CComboBox*>(value)) {
            std::wstring selected;
            // Without a selection the text stays empty and the comparison below fails, instead of
            // item -1 being read.
            if (combo->GetCurSel() >= 0)
                combo->GetLBText(combo->GetCurSel(), selected);
            EXPECT_EQ(selected, c.cueOrSelected) << c.name;
        } else if (auto* edit = dynamic_cast<CEdit*>(value)) {
            EXPECT_EQ(edit->GetCueBanner(), c.cueOrSelected) << c.name;
        }
    }
}

TEST_F(VAddOnsCtrlTest, APartlyAssignedTemplateIsIndeterminateWithDisabledEntries)
{
    // One of two objects carries the template, hence the third check state. Left untouched, that
    // state means no change when the assignment is collected.
    CSource source(2);
    source.Add(kTemplate, {{kEntry, "a"}});
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString)})}, &source);
    auto* check = dynamic_cast<CCheckButton*>(ctrl.GetTemplateCheck(kTemplate));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsThreeState());
    EXPECT_EQ(check->GetCheck(), static_cast<int>(BST_INDETERMINATE));
    EXPECT_FALSE(Value()->IsWindowEnabled());
    EXPECT_EQ(ctrl.FindTemplate(kTemplate)->checkState, CVAssignedAddOnsInterface::eAssignedToSome);
    std::set<CVQZAddon> addons;
    std::set<CUUID> removed;
    EXPECT_TRUE(ctrl.GetChangedAddons(addons, removed));
    EXPECT_TRUE(addons.empty());
    EXPECT_TRUE(removed.empty()) << "an untouched indeterminate template is neither removed nor assigned";
}

TEST_F(VAddOnsCtrlTest, DefaultsOfAnEntryWithoutObjectsAreInterpreted)
{
    // Both defaults are tokens, not values. The user token becomes jane through the logged-in id 2
    // and the user list, the other one becomes the present time.
    CVQZTemplateEntry user = Entry(kEntry, eDataTypeString);
    user.SetEntrySource(eEntrySourceAllUsers);
    user.SetDefault(CVQZAddonTokens::GetTokenCurrentUser());
    CVQZTemplateEntry time = Entry(kEntry2, eDataTypeDate, "When");
    time.SetDefault(CVQZAddonTokens::GetTokenDateTime());
    Fill({Template(kTemplate, {user, time})});
    EXPECT_EQ(Text(kEntry), L"jane") << "the logged-in user is selected";
    const std::wstring now = Text(kEntry2);
    // The time differs from run to run, so the test asks only for the length of a text like
    // 2020-02-29T13:05:00Z, which is 20, and that it can be parsed.
    ASSERT_EQ(now.size(), 20u) << "the picker holds the current time";
    SYSTEMTIME local{};
    EXPECT_TRUE(ParseIsoDateTime(kez::utils::WideToUtf8(now), local));

    // The flag shows its effect with the next Fill, which interprets the defaults anew.
    ctrl.haveSession = false;
    Fill({Template(kTemplate, {user, time})});
    EXPECT_EQ(Text(kEntry2), L"") << "without a session no value is read";
}

TEST_F(VAddOnsCtrlTest, ADateIsShownInLocalTimeAndReadBackAsUtc)
{
    // UTC+1 in winter: the stored 13:05 has to appear as 14:05 in the picker, and reading the
    // field has to take the hour off again.
    kez::test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    CVQZTemplateEntry date = Entry(kEntry, eDataTypeDate);
    date.SetIsMandatory(true);
    CSource source(1);
    source.Add(kTemplate, {{kEntry, "2020-02-29T13:05:00Z"}});
    Fill({Template(kTemplate, {date})}, &source);
    auto* picker = dynamic_cast<CColorDateTime*>(Value());
    ASSERT_NE(picker, nullptr);
    SYSTEMTIME time{};
    ASSERT_EQ(picker->GetTime(&time), GDT_VALID);
    EXPECT_EQ(time.wHour, 14);
    EXPECT_EQ(time.wMinute, 5);
    EXPECT_EQ(Text(), L"2020-02-29T13:05:00Z");
    // DTS_SHOWNONE gives a date picker the check box for "no date", through which a mandatory
    // value could be taken away.
    EXPECT_EQ(picker->GetStyle() & DTS_SHOWNONE, 0u) << "a mandatory date with a value has no empty state";
    EXPECT_EQ(picker->GetBkColor(), CVAddOnsCtrl::kMandatoryBackground);

    Fill({Template(kTemplate, {date})}, &source, true);
    EXPECT_NE(dynamic_cast<CEditString*>(Value()), nullptr) << "search mode types dates as text";
}

TEST_F(VAddOnsCtrlTest, ChangesAreReportedOnceAndUndoingThemReportsTheEnd)
{
    CSource source(1);
    source.Add(kTemplate, {{kEntry, "old"}});
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString)}), Template(kOther, {Entry(kEntry2, eDataTypeString)})},
         &source);
    ASSERT_TRUE(Value()->IsWindowEnabled());
    // Going from old to new to newer is one step from unmodified to modified, so one code is
    // recorded. Typing old again ends it, because the text is compared with the one from Fill.
    Value()->SetWindowTextW(L"new");
    Pump();
    Value()->SetWindowTextW(L"newer");
    Pump();
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CVAddOnsCtrl::kNotifyModified}));
    EXPECT_EQ(ctrl.FindEntry(kEntry)->label->GetTextColor(), CVAddOnsCtrl::kModifiedColor);
    EXPECT_TRUE(ctrl.HasCheckedEntry());
    Value()->SetWindowTextW(L"old");
    Pump();
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CVAddOnsCtrl::kNotifyModified, CVAddOnsCtrl::kNotifyUnmodified}));
    EXPECT_EQ(ctrl.FindEntry(kEntry)->label->GetTextColor(), CVAddOnsCtrl::kNoColor);

    parent.codes.clear();
    // The object does not have this template, so checking it is a change by itself and enables its
    // entry. Unchecking leads back to the state after Fill, which ends the change and disables the
    // entry.
    ClickCheck(kOther);
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CVAddOnsCtrl::kNotifyModified}));
    EXPECT_TRUE(Value(kEntry2)->IsWindowEnabled());
    ClickCheck(kOther);
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CVAddOnsCtrl::kNotifyModified, CVAddOnsCtrl::kNotifyUnmodified}));
    EXPECT_FALSE(Value(kEntry2)->IsWindowEnabled());
}

TEST_F(VAddOnsCtrlTest, AMissingMandatoryValueStopsTheAssignmentAndUncheckingRemoves)
{
    CVQZTemplateEntry mandatory = Entry(kEntry2, eDataTypeString);
    mandatory.SetIsMandatory(true);
    CSource source(1);
    source.Add(kTemplate, {{kEntry, "assigned"}});
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString)}), Template(kOther, {mandatory})}, &source);
    ClickCheck(kTemplate); // unassign the assigned one
    ClickCheck(kOther);    // assign the other one without its mandatory value
    std::set<CVQZAddon> addons;
    std::set<CUUID> removed;
    // The unchecked template is in removed even though the call answers false. After a failure the
    // sets can therefore hold part of the result, and the return value has to be looked at first.
    EXPECT_FALSE(ctrl.GetChangedAddons(addons, removed));
    EXPECT_TRUE(addons.empty());
    EXPECT_EQ(removed, std::set<CUUID>{kTemplate});
    EXPECT_EQ(ctrl.FindEntry(kEntry2)->label->GetTextColor(), CVAddOnsCtrl::kMissingColor);

    Value(kEntry2)->SetWindowTextW(L"given");
    // Emptied here, so the second check does not depend on whether GetChangedAddons clears the
    // sets itself.
    addons.clear();
    removed.clear();
    EXPECT_TRUE(ctrl.GetChangedAddons(addons, removed));
    ASSERT_EQ(addons.size(), 1u);
    EXPECT_EQ(addons.begin()->GetTemplateID(), kOther);
    EXPECT_EQ(addons.begin()->GetAddonData().GetSubEntry(0)->GetValue(), "given");
}

TEST_F(VAddOnsCtrlTest, ResettingRestoresOrAcceptsWithoutNotifying)
{
    CSource source(1);
    source.Add(kTemplate, {{kEntry, "old"}});
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString)})}, &source);
    Value()->SetWindowTextW(L"new");
    Pump();
    parent.codes.clear();
    // Restoring writes the old text into the field, which is a change of text like any other. The
    // Pump that follows gives a stray notification the chance to arrive before the list is
    // checked.
    ctrl.ResetChanges(true);
    Pump();
    EXPECT_EQ(Text(), L"old");
    EXPECT_TRUE(parent.codes.empty());
    EXPECT_FALSE(ctrl.HasCheckedEntry());

    Value()->SetWindowTextW(L"kept");
    Pump();
    // With false the typed text stays and becomes the new initialText, so later changes are
    // measured against "kept" and no longer against "old".
    ctrl.ResetChanges(false);
    EXPECT_EQ(ctrl.FindEntry(kEntry)->initialText, L"kept");
    EXPECT_EQ(ctrl.FindEntry(kEntry)->modified, 0);
    EXPECT_FALSE(ctrl.HasCheckedEntry());
}

TEST_F(VAddOnsCtrlTest, EnteredSearchValuesAndStoredCriteriaComeBack)
{
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString), Entry(kEntry2, eDataTypeString, "Other")}, eStageDraft)},
         nullptr, true);
    EXPECT_NE(ctrl.GetTemplateLabel(kTemplate), nullptr);
    std::wstring label;
    ctrl.GetTemplateLabel(kTemplate)->GetWindowText(label);
    // The escaped question marks form plain ones. Unescaped, two of them before the closing
    // bracket would be a trigraph for a square bracket.
    EXPECT_EQ(label, L"Template (DRAFT!(\?\?\?))");
    ClickCheck(kTemplate);
    Value()->SetWindowTextW(L"pattern*");
    std::set<CVQZAddon> entered;
    // The flag comes back as GetIsFreeTextSearch on the entry. Both entries of the checked
    // template are handed out, the untouched one with an empty value.
    ctrl.GetEnteredAddons(entered, true);
    ASSERT_EQ(entered.size(), 1u);
    const CVQZAddonData& data = entered.begin()->GetAddonData();
    EXPECT_EQ(data.GetSubEntry(0)->GetValue(), "pattern*");
    EXPECT_TRUE(data.GetSubEntry(0)->GetIsFreeTextSearch());
    EXPECT_EQ(data.GetSubEntry(1)->GetValue(), "") << "an empty field keeps no value";

    // Filling again empties the fields, so the text seen afterwards can only come from SetAddons.
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString), Entry(kEntry2, eDataTypeString, "Other")}, eStageDraft)},
         nullptr, true);
    ctrl.SetAddons(entered);
    EXPECT_EQ(Text(), L"pattern*");
    // SetAddons sets a new starting point, so the field is not modified although its text changed.
    // HasCheckedEntry is asked only after MarkAssignedTemplatesModified: in the reset test it is
    // false for a template that is assigned but unmodified.
    EXPECT_EQ(ctrl.FindEntry(kEntry)->modified, 0);
    EXPECT_TRUE(ctrl.MarkAssignedTemplatesModified());
    EXPECT_TRUE(ctrl.HasCheckedEntry());
}

TEST_F(VAddOnsCtrlTest, DraftsAreLeftOutAndEmptyGroupsDisappear)
{
    const CUUID ungrouped("70000000-0000-4000-8000000000000003");
    const std::uint64_t height =
        Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString)}, eStageDraft),
              Template(ungrouped, {Entry(kEntry2, eDataTypeString)}, eStagePublished, CUUID())});
    EXPECT_EQ(ctrl.FindTemplate(kTemplate), nullptr);
    EXPECT_NE(ctrl.FindTemplate(ungrouped), nullptr);
    EXPECT_EQ(ctrl.FindGroup(kGroup), nullptr) << "a group of drafts only is not shown";
    ASSERT_NE(ctrl.GetGroupLabel(CUUID()), nullptr);
    std::wstring text;
    ctrl.GetGroupLabel(CUUID())->GetWindowText(text);
    EXPECT_EQ(text, L"<ungrouped>");
    // The sum of 66 covers the ungrouped heading with its one template and entry; the draft and
    // its group take no room.
    EXPECT_EQ(height, 20u + 20u + 26u);

    // A source with 0 objects is not the same as no source: nothing is shown at all and the height
    // is 0.
    CSource none(0);
    EXPECT_EQ(Fill({Template(ungrouped, {Entry(kEntry2, eDataTypeString)})}, &none), 0u);
    EXPECT_EQ(ctrl.GetItemCount(), 0u);
}

TEST_F(VAddOnsCtrlTest, TheEntryButtonEditsTheValueAndTheUuidButtonNeedsAKnownObject)
{
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeString), Entry(kEntry2, eDataTypeUUID, "Object")})});
    std::wstring seenName;
    // Stands in for the value dialog. The name it receives is the label's text with the colon, and
    // IDOK makes the editor take over the changed value.
    ctrl.editValue = [&](const std::wstring& name, std::wstring& value, bool editable) {
        seenName = name;
        EXPECT_TRUE(editable);
        value = L"edited";
        return static_cast<INT_PTR>(IDOK);
    };
    CButton* edit = ctrl.FindEntry(kEntry)->entryButton;
    ASSERT_NE(edit, nullptr);
    edit->Button()->click();
    Pump();
    EXPECT_EQ(seenName, L"Value:");
    EXPECT_EQ(Text(), L"edited");

    CButton* properties = ctrl.FindEntry(kEntry2)->entryButton;
    ASSERT_NE(properties, nullptr);
    // The button follows what ExistsObjectOrTask says about the typed UUID: an empty field and the
    // id ending in 2 keep it disabled, kKnownObject enables it.
    EXPECT_FALSE(properties->IsWindowEnabled());
    Value(kEntry2)->SetWindowTextW(L"90000000-0000-4000-8000-000000000002");
    Pump();
    EXPECT_FALSE(properties->IsWindowEnabled()) << "an object the server does not know";
    Value(kEntry2)->SetWindowTextW(L"90000000-0000-4000-8000-000000000001");
    Pump();
    EXPECT_TRUE(properties->IsWindowEnabled());
}

TEST_F(VAddOnsCtrlTest, AnXmlFileIsReadOnFirstUseAndTravelsWithItsTitleAndExtension)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "addons-xml-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "layout.vdx";
    {
        // The inner block closes the stream, so the content is written before the editor opens the
        // file. Binary mode keeps the bytes as they are.
        std::ofstream out(file, std::ios::binary);
        out << "<shape name=\"d\xC3\xA9j\xC3\xA0\"/>";
    }
    ctrl.loadPath = kez::utils::Utf8ToWide(file.string());
    Fill({Template(kTemplate, {Entry(kEntry, eDataTypeXML)})});
    // Stays in use to the end of the test, which works because Fill is not called again.
    const CVAddOnsCtrl::SEntryControls* controls = ctrl.FindEntry(kEntry);
    ASSERT_NE(controls->xmlButton, nullptr);
    EXPECT_FALSE(controls->entryButton->IsWindowEnabled()) << "no document yet";
    controls->xmlButton->Button()->click();
    Pump();
    EXPECT_EQ(Text(), ctrl.loadPath);
    EXPECT_TRUE(controls->entryButton->IsWindowEnabled());
    EXPECT_TRUE(dynamic_cast<CEditXML*>(Value())->m_strXML.empty()) << "read on first use";

    ClickCheck(kTemplate);
    std::set<CVQZAddon> addons;
    std::set<CUUID> removed;
    // Collecting is the first use: the file is read here, and its content becomes the value
    // although the field shows the path. Title and extension come from ChooseXMLFileToLoad and
    // travel as sub-entries.
    ASSERT_TRUE(ctrl.GetChangedAddons(addons, removed));
    ASSERT_EQ(addons.size(), 1u);
    const CVQZAddonEntry* value = addons.begin()->GetAddonData().GetSubEntry(0);
    EXPECT_EQ(value->GetValue(), "<shape name=\"d\xC3\xA9j\xC3\xA0\"/>");
    EXPECT_EQ(value->GetSubEntryByID(CVQZAddonTokens::GetFileTitleID())->GetValue(), "layout");
    EXPECT_EQ(value->GetSubEntryByID(CVQZAddonTokens::GetFileExtensionID())->GetValue(), "vdx");

    // Saves a copy under a name proposed from the field's text, here the full path plus the
    // suffix. The written bytes must equal the UTF-8 value, accented letters included.
    ctrl.askAnswer = 2;
    ctrl.savePath = kez::utils::Utf8ToWide((folder / "copy.vdx").string());
    controls->xmlButton->Button()->click();
    Pump();
    EXPECT_EQ(ctrl.proposed, ctrl.loadPath + L" (Copy)");
    std::ifstream copy(folder / "copy.vdx", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, value->GetValue());

    // Empties both the field and the document, so it has to come after the save step, which needs
    // the document.
    ctrl.askAnswer = 1;
    controls->xmlButton->Button()->click();
    Pump();
    EXPECT_EQ(Text(), L"");
    EXPECT_TRUE(dynamic_cast<CEditXML*>(Value())->m_strXML.empty());
    std::filesystem::remove_all(folder);
}

TEST_F(VAddOnsCtrlTest, AnXmlFileThatCannotBeReadIsReportedAndTooLargeOnesAreRefused)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "addons-xml-read-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path large = folder / "large.xml";
    // Created empty and then resized, which puts the file one byte over the limit without writing
    // that much content.
    std::ofstream(large).close();
    std::filesystem::resize_file(large, CVAddOnsCtrl::kMaxXMLFileBytes + 1);
    struct Case
    {
        std::filesystem::path path;
        const wchar_t* reason;
    };
    const Case cases[] = {{folder / "missing.xml", L"could not be opened for reading!"},
                          {large, L"is larger than 16 MB!"}};
    for (const Case& c : cases) {
        // A failed read must not touch the caller's text. The reason goes to a message box, whose
        // text the responder keeps for the comparison below.
        std::wstring content = L"unchanged";
        const std::wstring path = kez::utils::Utf8ToWide(c.path.string());
        EXPECT_FALSE(CVAddOnsCtrl::ReadXMLFile(path, content));
        EXPECT_EQ(content, L"unchanged");
        EXPECT_EQ(responder.Last().text,
                  L"Failed to load a file!\n\nReason:\nThe specified file\n'" + path + L"'\n" + c.reason);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace addonsctrl
