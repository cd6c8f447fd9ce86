// The add-on tree: its fill from the server's caches, the filters, what it tells the window
// and how it follows the server's change notifications.
#include "AddOnsTreeFixture.h"

#include "base/serverdata/VQZServerData.h"
#include "gui/platform/ui/ComboBox.h"

#include <QTest>

namespace kez::addons::test {
namespace {

using Templates = CVQZServerDataAddOnTemplatesUpdateReceiverWin;
using Groups = CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin;

// Drives an add-ons view against cached server data and compares the tree as indented text. A test
// that wants a filled tree calls MakeServer before Open; afterwards it acts through the tree, the
// view's own methods or a change on the server. Messages given to Send are handled before it
// returns, so the outline can be compared at once, while changes made through the server arrive
// later and need WaitFor or WaitForOutline. What the view tells its window is recorded in host.
class VAddOnsViewInfoTest : public AddOnsTreeTest
{
protected:
    // Alpha (sort 1) and Beta (sort 2) with a draft, a published Kez and a retired template, and
    // one template of no group.
    void MakeServer()
    {
        // Beta is passed first on purpose: Alpha before Beta in the outlines then proves sorting,
        // not order of arrival.
        SetGroups({Group(2, "Beta", 2), Group(1, "Alpha", 1)});
        draft = AddTemplate(MakeTemplate("Draft one", eStageDraft, Id(1), {"Title", "Clip"}));
        published = AddTemplate(MakeTemplate("Kez pub", eStagePublished, Id(2), {"X"}, 1, eTemplateTypeKez));
        retired = AddTemplate(MakeTemplate("Old", eStageRetired, Id(2), {"Y"}, 2));
        // A null group ID means no group, so this template belongs under the ungrouped item.
        loose = AddTemplate(MakeTemplate("Loose", eStageDraft, CUUID(), {"A", "B"}));
        // The caches do not fill at once. Without this wait, Open could fill the tree from a part
        // of the four templates and two groups.
        ASSERT_TRUE(WaitFor([&] { return CachedTemplates().size() == 4 && CachedGroups().size() == 2; }));
    }

    // Hands a notification straight to the view's window, past the server data. The pointer
    // travels in WPARAM, and SendMessage returns only after the handler has run. Callers pass a
    // new message and neither use nor delete it afterwards.
    void Send(Templates::SMessageBase* message)
    {
        view->SendMessage(Templates::m_stcuiMessageId, reinterpret_cast<WPARAM>(message));
    }
    // Reports a type change without making one on the server: the new type exists only in the
    // message, and the template passed in keeps its old type. Its ID and stage merely address the
    // notification.
    void SendType(const CVQZTemplate& templ, std::int16_t type)
    {
        Send(new Templates::SMessageShortChanged(Templates::eTypeIDChanged, serverId, templ.GetStage(),
                                                 Templates::CKey(templ.GetID()), type));
    }

    // Snapshots taken when MakeServer ran, good for IDs and stages. A test that updates a template
    // on the server starts from Cached() instead, so that it builds on earlier updates.
    CVQZTemplate draft;
    CVQZTemplate published;
    CVQZTemplate retired;
    CVQZTemplate loose;
};

TEST_F(VAddOnsViewInfoTest, AServerWithoutAddOnsShowsOnlyUngroupedSelected)
{
    Open();
    // The outline has one line per item and two spaces of indent per level: groups at the margin,
    // templates below them, then entries.
    EXPECT_EQ(Outline(), L"<ungrouped>\n");
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetRootItem());
    // Creating needs a server but no existing add-on, so both buttons work on an empty tree.
    EXPECT_TRUE(view->GetDlgItem(CVAddOnsViewInfo::IDC_PB_CREATE_ADDON)->IsWindowEnabled());
    EXPECT_TRUE(view->GetDlgItem(CVAddOnsViewInfo::IDC_PB_CREATE_ADDON_GROUP)->IsWindowEnabled());
    // The ungrouped item has no group behind it, yet it counts as one for the selection kind.
    EXPECT_EQ(view->GetSelectedKind(), CVAddOnsViewInfo::eKindGroup);
}

TEST_F(VAddOnsViewInfoTest, FillShowsGroupsTemplatesAndEntriesInTheirOrder)
{
    MakeServer();
    Open();
    // Entries keep the order they were given in: Title stays before Clip, which sorting by name
    // would reverse.
    EXPECT_EQ(Outline(), L"<ungrouped>\n  Loose\n    A\n    B\nAlpha\n  Draft one\n    Title\n    Clip\n"
                         L"Beta\n  Kez pub\n    X\n  Old\n    Y\n");

    // The first group with templates opens, with its first template, on that template's first entry.
    HTREEITEM ungrouped = Tree().GetRootItem();
    HTREEITEM looseItem = Tree().GetChildItem(ungrouped);
    EXPECT_TRUE(Tree().GetItemState(ungrouped, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(Tree().GetItemState(looseItem, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetChildItem(looseItem));
    ASSERT_NE(view->GetSelectedEntry(), nullptr);
    EXPECT_EQ(view->GetSelectedEntry()->GetName(), "A");
    EXPECT_EQ(host.mainView, "Loose");
    EXPECT_NE(host.xml.find(L"Loose"), std::wstring::npos);
    ASSERT_FALSE(host.calls.empty());

    // Images by kind and type, overlays by stage.
    struct SLook
    {
        const wchar_t* text;
        int image;
        UINT overlay;
    };
    // Only templates have a stage, so the group and the entry expect overlay 0, as the draft does.
    // Published gives 1 and retired gives 2.
    for (const SLook& look :
         {SLook{L"Alpha", CVAddOnsViewInfo::eImageGroup, 0},
          SLook{L"Draft one", CVAddOnsViewInfo::eImageUserDefined, 0},
          SLook{L"Kez pub", CVAddOnsViewInfo::eImageKez, 1}, SLook{L"Old", CVAddOnsViewInfo::eImageUserDefined, 2},
          SLook{L"Title", CVAddOnsViewInfo::eImageEntry, 0}}) {
        // Items are looked up by text, so the names in MakeServer have to stay unique across
        // groups, templates and entries.
        HTREEITEM item = Find(look.text);
        ASSERT_NE(item, nullptr) << look.text;
        EXPECT_EQ(Image(item), look.image) << look.text;
        EXPECT_EQ(Overlay(item), look.overlay) << look.text;
    }

    // GetItemInfo resolves each level with its ancestors.
    std::uint32_t kind = 0;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateEntry* entry = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    HTREEITEM groupItem = nullptr;
    HTREEITEM templateItem = nullptr;
    // Starting from an entry, the call has to climb two levels: Clip to Draft one, then to Alpha.
    ASSERT_TRUE(view->GetItemInfo(Find(L"Clip"), &kind, &templ, &entry, &group, &groupItem, &templateItem));
    EXPECT_EQ(kind, CVAddOnsViewInfo::eKindEntry);
    EXPECT_EQ(entry->GetName(), "Clip");
    EXPECT_EQ(templ->GetID(), draft.GetID());
    EXPECT_EQ(group->GetName(), "Alpha");
    EXPECT_EQ(groupItem, Find(L"Alpha"));
    EXPECT_EQ(templateItem, Find(L"Draft one"));
    // A null item makes the call fail but still writes the kind, which held eKindEntry until now.
    // The other outputs are optional and may be null.
    EXPECT_FALSE(view->GetItemInfo(nullptr, &kind, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kind, CVAddOnsViewInfo::eKindNone);
}

TEST_F(VAddOnsViewInfoTest, TemplatesOfUnknownGroupsShowUnderUngrouped)
{
    Open(false);
    CVQZTemplate orphan = MakeTemplate("Orphan", eStageDraft, Id(9), {"E"});
    // These two templates do not pass through AddTemplate, so they get distinct IDs by hand.
    orphan.GetValues().SetID(Id(5));
    CVQZTemplate member = MakeTemplate("Member", eStageDraft, Id(1), {"F"});
    member.GetValues().SetID(Id(6));
    // Only group 1 is in the set. Orphan names group 9, which is not, and must stay visible under
    // the ungrouped item instead of vanishing.
    view->ReplaceSets(serverId, {Group(1, "Alpha", 1)}, {orphan, member});
    EXPECT_EQ(Outline(), L"<ungrouped>\n  Orphan\n    E\nAlpha\n  Member\n    F\n");
}

TEST_F(VAddOnsViewInfoTest, SelectionTellsTheWindowWhatChanged)
{
    MakeServer();
    Open();
    // Opening the view has already recorded calls; they are dropped so that the counts below cover
    // one selection change each.
    host.calls.clear();
    Tree().SelectItem(Find(L"B"));
    // Another entry of the same template: a new entry list, the template's list kept.
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].what, "properties");
    // The empty template name does not mean that the list is to be cleared: keepTemplate is true,
    // as A and B both belong to Loose.
    EXPECT_EQ(host.calls[0].templ, "");
    EXPECT_EQ(host.calls[0].entry, "B");
    EXPECT_TRUE(host.calls[0].keepTemplate);

    host.calls.clear();
    Tree().SelectItem(Find(L"Draft one"));
    // A different template means more work than a different entry: new properties, new XML and a
    // new main view.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].templ, "Draft one");
    EXPECT_FALSE(host.calls[0].keepTemplate);
    EXPECT_EQ(host.calls[1].what, "xml");
    EXPECT_EQ(host.mainView, "Draft one");

    host.calls.clear();
    // A group has no template to show, so the main view and the XML must be emptied, or Draft one
    // would stay on display.
    Tree().SelectItem(Find(L"Beta"));
    EXPECT_EQ(host.mainView, "");
    EXPECT_EQ(host.xml, L"");
    EXPECT_EQ(view->GetSelectedKind(), CVAddOnsViewInfo::eKindGroup);
}

TEST_F(VAddOnsViewInfoTest, StageFilterNarrowsInPlaceAndAllRebuilds)
{
    MakeServer();
    Open();
    HTREEITEM alpha = Find(L"Alpha");
    HTREEITEM beta = Find(L"Beta");
    view->SetStageFilter(eStageDraft);
    EXPECT_EQ(Outline(), L"<ungrouped>\n  Loose\n    A\n    B\nAlpha\n  Draft one\n    Title\n    Clip\nBeta\n");
    // Narrowed without a rebuild: the items stay, the emptied group loses its expander.
    EXPECT_EQ(Find(L"Alpha"), alpha);
    EXPECT_EQ(Find(L"Beta"), beta);
    // Kez pub and Old are both filtered out, which leaves Beta without children. Filters hide
    // templates, not groups.
    EXPECT_FALSE(HasButton(beta));
    auto* stages = dynamic_cast<CComboBox*>(view->GetDlgItem(CVAddOnsViewInfo::IDC_CB_FILTER_STAGE));
    ASSERT_NE(stages, nullptr);
    // Setting the filter in code also moves the combo box. The stage is kept as item data, so the
    // test does not depend on the position in the list.
    EXPECT_EQ(stages->GetItemData(stages->GetCurSel()), static_cast<DWORD_PTR>(eStageDraft));

    // From one value to another the tree is rebuilt with both filters.
    view->SetStageFilter(static_cast<std::uint32_t>(eStageRetired));
    // Old left the tree under the draft filter, so removing more items could not bring it back;
    // hence the rebuild. Retired is code -1 in the text table at the end, which the cast makes
    // 4294967295. kFilterAll has to differ from that value.
    EXPECT_EQ(Outline(), L"<ungrouped>\nAlpha\nBeta\n  Old\n    Y\n");
    view->SetStageFilter(CVAddOnsViewInfo::kFilterAll);
    EXPECT_EQ(Outline(), L"<ungrouped>\n  Loose\n    A\n    B\nAlpha\n  Draft one\n    Title\n    Clip\n"
                         L"Beta\n  Kez pub\n    X\n  Old\n    Y\n");
    // The old handle is only compared here. After a rebuild, handles taken earlier must not be
    // passed to the tree again.
    EXPECT_NE(Find(L"Alpha"), alpha);
}

TEST_F(VAddOnsViewInfoTest, TypeFilterFollowsTypeChanges)
{
    MakeServer();
    Open();
    view->SetTypeFilter(eTemplateTypeKez);
    EXPECT_EQ(Outline(), L"<ungrouped>\nAlpha\nBeta\n  Kez pub\n    X\n");
    // A template whose type leaves the filter goes; one that comes into it appears in its place.
    SendType(published, eTemplateTypeUserDefined);
    EXPECT_EQ(Outline(), L"<ungrouped>\nAlpha\nBeta\n");
    // Old is not in the tree at this point, so the view has to find it among its templates and
    // insert it, not just update an item.
    SendType(retired, eTemplateTypeKez);
    EXPECT_EQ(Outline(), L"<ungrouped>\nAlpha\nBeta\n  Old\n    Y\n");
    // Kez pub has sort 1 and Old has sort 2, so the returning template must go in front of the
    // item already there.
    SendType(published, eTemplateTypeKez);
    EXPECT_EQ(Outline(), L"<ungrouped>\nAlpha\nBeta\n  Kez pub\n    X\n  Old\n    Y\n");
    EXPECT_EQ(Image(Find(L"Old")), CVAddOnsViewInfo::eImageKez);
}

TEST_F(VAddOnsViewInfoTest, NotificationsOfOtherServersAndUnknownTemplatesAreDropped)
{
    MakeServer();
    Open();
    const std::wstring before = Outline();
    // Only the server ID is wrong here; the template key is a real one, so a view that checked
    // just the key would rename Draft one.
    Send(new Templates::SMessageStringChanged(Templates::eNameChanged, static_cast<std::uint16_t>(serverId + 1), 0,
                                              Templates::CKey(draft.GetID()), "Elsewhere"));
    Send(new Templates::SMessageStringChanged(Templates::eNameChanged, serverId, 0, Templates::CKey(Id(7)), "Ghost"));
    Send(new Templates::SMessageStringChanged(Templates::eNameChanged, serverId, 0, Templates::CKey(CUUID()), "Null"));
    // A bare message without key or value must leave the tree alone too.
    Send(new Templates::SMessageBase(0, serverId, 0));
    EXPECT_EQ(Outline(), before);

    // The view wants every kind of its own server but advanced information and parents.
    struct SWant
    {
        const char* what;
        // The server ID is a parameter so that each question can be put twice, once for the view's
        // own server and once for its neighbour.
        std::function<bool(std::uint16_t)> asks;
        bool wanted;
    };
    CVAddOnsViewInfo& info = *view;
    // Both receiver bases have a WantsNameChange, with different parameters. A reference to one
    // base settles which is meant.
    auto& templates = static_cast<CVQZServerDataAddOnTemplatesUpdateReceiver&>(info);
    auto& groups = static_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiver&>(info);
    const Templates::CKey key(draft.GetID());
    const Groups::CKey groupKey(Id(1));
    const std::vector<SWant> wants = {
        {"name", [&](std::uint16_t s) { return templates.WantsNameChange(s, 0, key); }, true},
        {"data", [&](std::uint16_t s) { return templates.WantsDataChange(s, 0, key); }, true},
        {"group id", [&](std::uint16_t s) { return templates.WantsGroupIDChange(s, 0, key); }, true},
        {"added", [&](std::uint16_t s) { return templates.WantsAdded(s, 0); }, true},
        {"advanced info", [&](std::uint16_t s) { return templates.WantsAdvancedInfoChange(s, 0, key); }, false},
        {"group name", [&](std::uint16_t s) { return groups.WantsNameChange(s, groupKey); }, true},
        {"group deleted", [&](std::uint16_t s) { return groups.WantsDeleted(s, groupKey); }, true},
        {"group parent", [&](std::uint16_t s) { return groups.WantsParentIDChange(s, groupKey); }, false},
    };
    for (const SWant& want : wants) {
        // The name is streamed into the message because a failure inside a loop would otherwise
        // not show which row it came from.
        EXPECT_EQ(want.asks(serverId), want.wanted) << want.what;
        EXPECT_FALSE(want.asks(static_cast<std::uint16_t>(serverId + 1))) << want.what;
    }
}

TEST_F(VAddOnsViewInfoTest, TemplateChangesOnTheServerReachTheTree)
{
    MakeServer();
    Open();
    CVQZServerData* data = KezServerData::GetServersData()->GetServerData(serverId);
    EXPECT_TRUE(data->m_AddOnTemplates.IsReceiverRegistered(static_cast<Templates*>(view)));

    // A rename moves the template to its sorted place and keeps the selection on its entry.
    Tree().SelectItem(Find(L"Y"));
    // The update starts from a copy of the cached template. Its sort goes from 2 to 0, which puts
    // it before Kez pub with sort 1.
    CVQZTemplate renamed = *Cached("Old");
    renamed.GetValues().SetName("Ancient");
    renamed.GetValues().SetSortID(0);
    UpdateTemplate(renamed);
    WaitForOutline(L"<ungrouped>\n  Loose\n    A\n    B\nAlpha\n  Draft one\n    Title\n    Clip\n"
                   L"Beta\n  Ancient\n    Y\n  Kez pub\n    X\n");
    ASSERT_NE(view->GetSelectedEntry(), nullptr);
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), L"Y");
    EXPECT_EQ(host.mainView, "Ancient");

    // New entries: the entries are rebuilt, the selected one found again by its name.
    Tree().SelectItem(Find(L"Clip"));
    CVQZTemplate grown = *Cached("Draft one");
    grown.AddSubEntry(Entry("Extra"));
    UpdateTemplate(grown);
    // The update comes back as a notification, so the new entry's item is what shows that the view
    // has handled it.
    ASSERT_TRUE(WaitFor([&] { return Find(L"Extra") != nullptr; }));
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), L"Clip");

    // Published: the overlay follows the stage.
    CVQZTemplate publishing = *Cached("Draft one");
    publishing.GetValues().SetStage(eStagePublished);
    UpdateTemplate(publishing);
    ASSERT_TRUE(WaitFor([&] { return Overlay(Find(L"Draft one")) == 1; }));

    // Another group: the template moves there, selection and all.
    CVQZTemplate moving = *Cached("Loose");
    moving.GetValues().SetGroupID(Id(1));
    Tree().SelectItem(Find(L"B"));
    UpdateTemplate(moving);
    WaitForOutline(L"<ungrouped>\nAlpha\n  Draft one\n    Title\n    Clip\n    Extra\n  Loose\n    A\n    B\n"
                   L"Beta\n  Ancient\n    Y\n  Kez pub\n    X\n");
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), L"B");
    // Loose was the last ungrouped template. The ungrouped item stays but loses its expander, just
    // as Beta did under the filter.
    EXPECT_FALSE(HasButton(Tree().GetRootItem()));

    // Added and removed on the server.
    AddTemplate(MakeTemplate("Brand new", eStageDraft, Id(2), {"N"}, 0));
    CVDBConstants::DBERROR error;
    // Loose is removed while its entry B is selected, the case in which the view could be left
    // with a selected template that no longer exists.
    EXPECT_EQ(NVQZAddons::RemoveTemplate(&writer, Cached("Loose")->GetID(), error), eErrorSuccess);
    // Brand new has sort 0 like Ancient, so it lands after it and before Kez pub with sort 1.
    WaitForOutline(L"<ungrouped>\nAlpha\n  Draft one\n    Title\n    Clip\n    Extra\n"
                   L"Beta\n  Ancient\n    Y\n  Brand new\n    N\n  Kez pub\n    X\n");
    EXPECT_FALSE(view->GetSelectedTemplate());
}

TEST_F(VAddOnsViewInfoTest, GroupChangesOnTheServerReachTheTree)
{
    MakeServer();
    Open();
    Tree().SelectItem(Find(L"Title"));
    // Alpha behind Beta, renamed, and a new group in front.
    SetGroups({Group(1, "Omega", 3), Group(2, "Beta", 2), Group(3, "First", 0)});
    // Group 1 keeps its ID, so this is a rename and a move, not a deletion. Sorts 0, 2 and 3 give
    // First, Beta, Omega.
    WaitForOutline(L"<ungrouped>\n  Loose\n    A\n    B\nFirst\nBeta\n  Kez pub\n    X\n  Old\n    Y\n"
                   L"Omega\n  Draft one\n    Title\n    Clip\n");
    // Draft one moves along with its group, and the selected entry has to survive that.
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), L"Title");
    EXPECT_EQ(view->GetSelectedTemplate()->GetName(), "Draft one");

    // A group that goes takes its items along; its templates come back where they now belong.
    SetGroups({Group(1, "Omega", 3), Group(3, "First", 0)});
    // SetGroups takes the whole set, so leaving Beta out deletes it. With no group 2 left, Kez pub
    // and Old fall under the ungrouped item, sorted in around Loose instead of being appended.
    WaitForOutline(L"<ungrouped>\n  Kez pub\n    X\n  Loose\n    A\n    B\n  Old\n    Y\nFirst\n"
                   L"Omega\n  Draft one\n    Title\n    Clip\n");
}

TEST_F(VAddOnsViewInfoTest, NoServerEmptiesTheTreeAndLetsTheReceiversGo)
{
    MakeServer();
    Open();
    view->SetServer(0);
    // Server ID 0 means no server. Even the ungrouped item goes, unlike on a server that merely
    // has no add-ons.
    EXPECT_EQ(Outline(), L"");
    EXPECT_FALSE(view->GetDlgItem(CVAddOnsViewInfo::IDC_PB_CREATE_ADDON)->IsWindowEnabled());
    EXPECT_FALSE(view->GetDlgItem(CVAddOnsViewInfo::IDC_PB_CREATE_ADDON_GROUP)->IsWindowEnabled());
    CVQZServerData* data = KezServerData::GetServersData()->GetServerData(serverId);
    // The view is registered as two separate receivers, one for templates and one for groups, and
    // both lists must drop it. The server data outlives the change of server and would otherwise
    // go on notifying the view.
    EXPECT_FALSE(data->m_AddOnTemplates.IsReceiverRegistered(static_cast<Templates*>(view)));
    EXPECT_FALSE(data->m_AddOnTemplateGroups.IsReceiverRegistered(static_cast<Groups*>(view)));
    EXPECT_EQ(host.mainView, "");
}

TEST(AddOnCodeTexts, EveryCodeHasItsText)
{
    struct SCase
    {
        std::int32_t code;
        const wchar_t* type;
        const wchar_t* stage;
        const wchar_t* dataType;
    };
    // Each row puts one code through all three functions, so it also checks the fallback where a
    // code has no meaning: 2 is a type and a stage but no data type, and 12 is only a data type.
    // Data type 0 has a text of its own, "Undefined!", distinct from "Unknown!".
    for (const SCase& c :
         {SCase{0, L"User defined", L"Draft", L"Undefined!"}, SCase{1, L"System", L"Imported", L"Unknown!"},
          SCase{2, L"Kez", L"Copied", L"Unknown!"}, SCase{3, L"Unknown!", L"From archive", L"Unknown!"},
          SCase{-1, L"Unknown!", L"Retired", L"Unknown!"}, SCase{99, L"Unknown!", L"Published", L"Unknown!"},
          SCase{12, L"Unknown!", L"Unknown!", L"String"}, SCase{13, L"Unknown!", L"Unknown!", L"UUID"},
          SCase{14, L"Unknown!", L"Unknown!", L"Date"}, SCase{15, L"Unknown!", L"Unknown!", L"Number"},
          SCase{51, L"Unknown!", L"Unknown!", L"XML"}}) {
        EXPECT_EQ(CVAddOnsViewInfo::GetTypeText(c.code), c.type) << c.code;
        EXPECT_EQ(CVAddOnsViewInfo::GetStageText(c.code), c.stage) << c.code;
        EXPECT_EQ(CVAddOnsViewInfo::GetDataTypeText(c.code), c.dataType) << c.code;
    }
}

} // namespace
} // namespace kez::addons::test
