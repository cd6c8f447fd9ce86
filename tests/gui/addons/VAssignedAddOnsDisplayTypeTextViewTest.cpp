/*
 * Checks how an object's add-ons become the text of the Text display type, and how the text and
 * XML views keep, replace and highlight what they show. The layout tests call the static BuildText
 * with templates, an order of template identifiers and add-ons made in memory, and compare the
 * whole string. The view tests create a real view in a plain parent window through a shared
 * fixture and drive it with Display, SetText and Init. The two helpers at the top work as a pair:
 * the values given to MakeAddon follow the order of the entries given to MakeTemplate.
 */
#include "gui/addons/VAssignedAddOnsDisplayTypeTextView.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeXMLView.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Resizable.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace displaytypetext {
namespace {

using TextView = CVAssignedAddOnsDisplayTypeTextView;
using XmlView = CVAssignedAddOnsDisplayTypeXMLView;

// A fresh identifier of the test's own.
CUUID NewId()
{
    // Incremented before use, so the first identifier is made from 0x7e570001 and later calls in
    // the same process give others.
    static std::uint32_t next = 0x7e570000;
    return CUUID(++next);
}

// The object that the tests display. kOther is a second one, for add-ons that must not appear or
// for an object that has none.
const CUUID kObject = NewId();
const CUUID kOther = NewId();

// Entries are added in the order of the list, so list position i is sub-entry i. MakeAddon relies
// on this when it pairs values with entries.
CVQZTemplate MakeTemplate(const std::string& name,
                          const std::vector<std::pair<std::string, NVQZAddons::EVDataType>>& entries)
{
    CVQZTemplate made(NewId(), name, 1, NVQZAddons::eStagePublished, NVQZAddons::eTemplateTypeUserDefined, CTimeVQZA(),
                      0, "", CUUID(), false, true, CVQZTemplateData());
    for (const auto& [entryName, type] : entries) {
        CVQZTemplateEntry entry(CVQZTemplateEntryBase(entryName, type, true, "", ""));
        // Done before the entry is added, so that the template receives it with its XML
        // sub-entries in place.
        if (type == NVQZAddons::eDataTypeXML)
            entry.SetXMLFileSubEntries();
        made.AddSubEntry(entry);
    }
    return made;
}

// The add-on of owner on object with the values, one per template entry; an XML entry's
// value is "title|extension", and "-" drops the title or extension sub-entry.
CVQZAddon MakeAddon(const CUUID& object, const CVQZTemplate& owner, const std::vector<std::string>& values)
{
    // Starts from the template's own data, so the value at position i already belongs to the
    // template's entry i and only its content has to be filled in.
    CVQZAddonData data(owner.GetTemplateData());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CVQZTemplateEntry* entry = owner.GetSubEntry(i);
        CVQZAddonEntry* value = data.GetSubEntry(i);
        // A value past the end of the template has no entry to pair with and is added under a new
        // identifier.
        if (!entry || !value) {
            data.AddSubEntry(CVQZAddonEntry(NewId(), values[i]));
            continue;
        }
        if (entry->GetType() != NVQZAddons::eDataTypeXML) {
            value->SetValue(values[i]);
            continue;
        }
        // "report|xml" splits at 6 into "report" and "xml". "|xml" splits at 0 and gives an empty
        // title, which is still stored as a sub-entry, unlike "-". Without a bar, find returns
        // npos, npos + 1 wraps to 0, and title and extension both become the whole value.
        const std::size_t bar = values[i].find('|');
        const std::string title = values[i].substr(0, bar);
        const std::string extension = values[i].substr(bar + 1);
        // The identifier is carried over because the text layout pairs stored values with template
        // entries by it. Starting from a new entry is what lets "-" leave a sub-entry out.
        CVQZAddonEntry rebuilt(value->GetID(), "<doc/>");
        if (title != "-")
            rebuilt.AddSubEntry(CVQZAddonEntry(CVQZAddonTokens::GetFileTitleID(), title));
        if (extension != "-")
            rebuilt.AddSubEntry(CVQZAddonEntry(CVQZAddonTokens::GetFileExtensionID(), extension));
        *value = rebuilt;
    }
    return CVQZAddon(object, owner.GetValues(), data);
}

TEST(AssignedAddOnsTextLayout, BuildsOneBlockPerAddOnInTheOrderGiven)
{
    // The three templates go into a std::set, whose order is its own. The order of the blocks must
    // therefore come from the identifier list of each case.
    const CVQZTemplate shot =
        MakeTemplate("Shot", {{"Scene", NVQZAddons::eDataTypeString}, {"Take", NVQZAddons::eDataTypeNumber}});
    const CVQZTemplate clip = MakeTemplate("Clip", {{"Document", NVQZAddons::eDataTypeXML}});
    const CVQZTemplate unused = MakeTemplate("Unused", {{"Note", NVQZAddons::eDataTypeString}});
    const std::set<CVQZTemplate> templates{shot, clip, unused};
    struct Case
    {
        const char* name;
        std::vector<CUUID> order;
        std::set<CVQZAddon> addOns;
        std::wstring text;
    };
    // In the first case the order is clip, unused, shot while the add-ons are listed shot first.
    // Clip's block comes first, "report|xml" is joined to "report.xml", unused has no add-on and
    // leaves no trace, and a blank line parts the Clip block from the Shot block.
    const std::vector<Case> cases{
        {"two add-ons, the sort's order",
         {clip.GetID(), unused.GetID(), shot.GetID()},
         {MakeAddon(kObject, shot, {"S1", "4"}), MakeAddon(kObject, clip, {"report|xml"})},
         L"Add-On: Clip\n\nDocument\n\treport.xml\n\nAdd-On: Shot\n\nScene\n\tS1\nTake\n\t4"},
        {"an empty title shows the extension without a dot",
         {clip.GetID()},
         {MakeAddon(kObject, clip, {"|xml"})},
         L"Add-On: Clip\n\nDocument\n\txml"},
        {"no title sub-entry: empty value",
         {clip.GetID()},
         {MakeAddon(kObject, clip, {"-|xml"})},
         L"Add-On: Clip\n\nDocument\n\t"},
        {"no extension sub-entry: empty value",
         {clip.GetID()},
         {MakeAddon(kObject, clip, {"report|-"})},
         L"Add-On: Clip\n\nDocument\n\t"},
        {"another object's add-ons are not shown",
         {shot.GetID(), clip.GetID()},
         {MakeAddon(kOther, shot, {"S9", "1"})},
         L""},
        {"no add-ons", {shot.GetID(), clip.GetID(), unused.GetID()}, {}, L""},
        {"UTF-8 values are shown as wide text",
         {shot.GetID()},
         {MakeAddon(kObject, shot, {"Szene \xc3\xbc", ""})},
         L"Add-On: Shot\n\nScene\n\tSzene \u00fc\nTake\n\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextView::BuildText(kObject, templates, c.order, c.addOns), c.text) << c.name;
}

TEST(AssignedAddOnsTextLayout, ReportsAnIdentifierOutsideTheTemplatesGiven)
{
    KezDebug::CRecordingErrorReportUi& reports = KezDebug::GetRecordingErrorReportUi();
    const CVQZTemplate shot = MakeTemplate("Shot", {{"Scene", NVQZAddons::eDataTypeString}});
    // The recorder is shared and may already hold reports, so the test looks at the difference and
    // not at the total.
    const std::size_t before = reports.GetReportCount();
    // The first identifier is new and matches no template. It must cost exactly one report and no
    // text, so the Shot block still starts without a blank line in front.
    const std::wstring text =
        TextView::BuildText(kObject, {shot}, {NewId(), shot.GetID()}, {MakeAddon(kObject, shot, {"S1"})});
    EXPECT_EQ(text, L"Add-On: Shot\n\nScene\n\tS1");
    EXPECT_EQ(reports.GetReportCount(), before + 1);
}

TEST(AssignedAddOnsTextLayout, StoredValuesPairWithTheEntriesOfTheTemplateNowById)
{
    // An add-on read without its template (a retired one) holds what was stored, against a
    // template that may have gained, lost or reordered entries since.
    KezDebug::CRecordingErrorReportUi& reports = KezDebug::GetRecordingErrorReportUi();
    const CVQZTemplate shot =
        MakeTemplate("Shot", {{"Scene", NVQZAddons::eDataTypeString}, {"Clip", NVQZAddons::eDataTypeXML}});
    const CVQZAddon stored = MakeAddon(kObject, shot, {"S1", "report|xml"});
    const CVQZTemplateEntry first(CVQZTemplateEntryBase("First", NVQZAddons::eDataTypeString, true, "", ""));
    // The variants are copies that keep the template's identifier and those of its entries. That
    // is why one stored add-on and shot.GetID() serve for all of them below.
    CVQZTemplate gainedInFront = shot;
    ASSERT_TRUE(gainedInFront.InsertSubEntry(0, first));
    CVQZTemplate gainedAtTheEnd = shot;
    ASSERT_TRUE(gainedAtTheEnd.AddSubEntry(first));
    CVQZTemplate lostTheFirst = shot;
    ASSERT_TRUE(lostTheFirst.RemoveSubEntryByID(shot.GetSubEntry(0)->GetID()));
    CVQZTemplate swapped = shot;
    // Position 1 is "Clip", which thereby comes before "Scene".
    ASSERT_TRUE(swapped.MoveSubEntryToFront(1));
    struct Case
    {
        const char* name;
        // Refers to the templates above, which outlive the list of cases.
        const CVQZTemplate& now;
        std::wstring text;
    };
    // Pairing by position would show S1 under "First" in the second case. By identifier, "First"
    // has no stored value and gets an empty line, and when "Scene" is gone its stored S1 is left
    // out.
    const std::vector<Case> cases{
        {"unchanged", shot, L"Add-On: Shot\n\nScene\n\tS1\nClip\n\treport.xml"},
        {"gained an entry in front", gainedInFront, L"Add-On: Shot\n\nFirst\n\t\nScene\n\tS1\nClip\n\treport.xml"},
        {"gained an entry at the end", gainedAtTheEnd, L"Add-On: Shot\n\nScene\n\tS1\nClip\n\treport.xml\nFirst\n\t"},
        {"lost its first entry", lostTheFirst, L"Add-On: Shot\n\nClip\n\treport.xml"},
        {"entries swapped", swapped, L"Add-On: Shot\n\nClip\n\treport.xml\nScene\n\tS1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = reports.GetReportCount();
        EXPECT_EQ(TextView::BuildText(kObject, {c.now}, {shot.GetID()}, {stored}), c.text);
        // A difference between the stored values and the template is normal here and must not be
        // reported.
        EXPECT_EQ(reports.GetReportCount(), before);
    }
}

// A display view on a plain parent window, without host.
template <class View> class DisplayViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent window has to exist before the view can be created as its child. The initial
        // update follows creation, and only then do the tests use the view.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        view = new View;
        ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 300}, &parent, 1));
        view->SendInitialUpdate();
    }
    void TearDown() override
    {
        // view is still null if SetUp stopped at the parent window. The child window is destroyed
        // here, before the parent member goes out of existence.
        if (view && view->GetSafeHwnd())
            view->DestroyWindow();
    }
    // Counts the matches of the last search, which can outlive the text they were found in.
    std::size_t Highlights() { return view->GetSearchAdapter().GetResults().size(); }

    CWnd parent;
    View* view = nullptr;
};

using TextViewTest = DisplayViewTest<TextView>;
using XmlViewTest = DisplayViewTest<XmlView>;

TEST_F(TextViewTest, PutsTheFindBarAboveTheSeparatorAndTheText)
{
    // All three rectangles are converted to the view's coordinates. Without that, edges of
    // controls with different parents could not be compared.
    const CRect bar = kez::ui::GetRectInAncestor(view->GetSearchBar(), *view);
    const CRect line = kez::ui::GetRectInAncestor(view->GetSeparator(), *view);
    const CRect text = kez::ui::GetRectInAncestor(view->GetRichEdit(), *view);
    SIZE size{};
    CVTextSearchCtrl::GetSizeMin(size);
    EXPECT_EQ(bar.Height(), size.cy);
    EXPECT_EQ(bar.left, line.left);
    EXPECT_EQ(bar.Width(), line.Width());
    // A gap between bar and line is allowed, an overlap is not.
    EXPECT_GE(line.top, bar.bottom);
    EXPECT_EQ(line.Height(), 1);
    EXPECT_GT(text.top, line.top);
    EXPECT_EQ(view->GetRichEdit().GetWidget()->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(view->GetRichEdit().GetWidget()->font().pointSize(), 8);
}

TEST_F(TextViewTest, ShowsAnObjectOnceUntilInitAndHighlightsTheSearchTextPlainly)
{
    const CVQZTemplate shot = MakeTemplate("Shot", {{"Scene", NVQZAddons::eDataTypeString}});
    std::set<CVQZAddon> addOns{MakeAddon(kObject, shot, {"take scene TAKE"})};
    // The user's options are cleared by the handed-over search.
    view->GetSearchBar().GetMatchCaseBox().SetCheck(BST_CHECKED);
    // Both boxes are set so that the handed-over search has something to clear. With case matching
    // still in force, "take" would be found once in "take scene TAKE" and not twice.
    view->GetSearchBar().GetWholeWordBox().SetCheck(BST_CHECKED);

    view->Display(kObject, {shot}, addOns, L"take");
    EXPECT_EQ(view->GetText(), L"Add-On: Shot\n\nScene\n\ttake scene TAKE");
    EXPECT_EQ(view->GetShownObject(), kObject);
    EXPECT_EQ(Highlights(), 2u) << "case-insensitive: take and TAKE";
    EXPECT_EQ(view->GetSearchBar().GetMatchCaseBox().GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(view->GetSearchBar().GetWholeWordBox().GetCheck(), BST_UNCHECKED);

    // The same object again keeps text and highlights, even with other add-ons.
    view->Display(kObject, {shot}, {MakeAddon(kObject, shot, {"changed"})}, L"");
    EXPECT_EQ(view->GetText(), L"Add-On: Shot\n\nScene\n\ttake scene TAKE");
    EXPECT_EQ(Highlights(), 2u);

    // Forgets the shown object. Without this call the next Display for kObject would again be
    // taken as a repetition and "changed" would not appear.
    view->Init();
    EXPECT_TRUE(view->GetShownObject().IsNull());
    view->Display(kObject, {shot}, {MakeAddon(kObject, shot, {"changed"})}, L"");
    EXPECT_EQ(view->GetText(), L"Add-On: Shot\n\nScene\n\tchanged");

    // An object without add-ons, then the null object: nothing.
    view->Display(kOther, {shot}, addOns, L"take");
    EXPECT_EQ(view->GetText(), L"");
    // Fills the view again, so that the empty text afterwards is the work of the null object and
    // not left from kOther.
    view->Display(kObject, {shot}, addOns, L"");
    view->Display(CUUID(), {shot}, addOns, L"");
    EXPECT_EQ(view->GetText(), L"");
    EXPECT_TRUE(view->GetShownObject().IsNull());
}

TEST_F(TextViewTest, SetTextShowsTheTextAsGivenAndKeepsTheShownObject)
{
    const CVQZTemplate shot = MakeTemplate("Shot", {{"Scene", NVQZAddons::eDataTypeString}});
    view->Display(kObject, {shot}, {MakeAddon(kObject, shot, {"a"})}, L"");
    // The text is taken without the add-on layout, and "title" matches both occurrences of "Title"
    // because case is ignored.
    view->SetText(L"Title\tone\nTitle\ttwo", L"title");
    EXPECT_EQ(view->GetText(), L"Title\tone\nTitle\ttwo");
    EXPECT_EQ(view->GetShownObject(), kObject);
    EXPECT_EQ(Highlights(), 2u);
    // The new text contains no match, yet the count stays at 2 because the results of the earlier
    // search are not replaced.
    view->SetText(L"plain", L"");
    EXPECT_EQ(Highlights(), 2u) << "an empty search text starts no search";
    EXPECT_EQ(view->GetText(), L"plain");
}

TEST_F(XmlViewTest, ShowsTheXmlOfAnObjectOnceUntilInit)
{
    view->Display(kObject, L"<addons><a>clip</a></addons>", L"clip");
    EXPECT_EQ(view->GetText(), L"<addons><a>clip</a></addons>");
    EXPECT_EQ(Highlights(), 1u);
    // A repeated object is ignored even though its XML differs. Only after Init is the new XML
    // taken.
    view->Display(kObject, L"<other/>", L"");
    EXPECT_EQ(view->GetText(), L"<addons><a>clip</a></addons>");
    view->Init();
    view->Display(kObject, L"<other/>", L"");
    EXPECT_EQ(view->GetText(), L"<other/>");
    // The null object clears the view, whatever XML comes with it.
    view->Display(CUUID(), L"<ignored/>", L"");
    EXPECT_EQ(view->GetText(), L"");
    EXPECT_TRUE(view->GetShownObject().IsNull());
}

} // namespace
} // namespace displaytypetext
