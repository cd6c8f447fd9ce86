/*
 * Drops objects onto the reference list of the wizard's second page and checks which become
 * replacements and which are refused or ignored. A test opens scenes, searches their references,
 * and then drives the page through Drop, the drop target or posted commands. The outcome is read
 * from three places that must agree: the list's rows, the replacements map and the labels.
 * Refusals show their box some time after the drop, so tests wait for a box or settle before they
 * claim there is none. The context menu is checked both as the page prepares it and as it pops up.
 */
#include "ReplaceRefsWizardFixture.h"

#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Menu.h"
#include "support/PopupTestSupport.h"

namespace kez::replacerefs::test {
namespace {

using Page2 = CReplaceReferencesWizardPage2;
using Target = CKezDropTargetReplaceReferencesWizardPage2LcReferences;

// Reads what the label shows on screen, so an empty result means that nothing is visible there.
std::wstring Text(CStatic& label)
{
    return label.DisplayedText().toStdWString();
}

// The context menu's entries: enabled or not, and the default item.
std::pair<std::map<UINT, bool>, UINT> MenuState(Page2& page)
{
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(Page2::kMenuResource));
    CMenu* popup = menu.GetSubMenu(0);
    std::map<UINT, bool> enabled;
    // The load above is checked by an EXPECT, which does not end the function, since one that
    // returns a value cannot use ASSERT. A missing submenu therefore has to be caught here before
    // it is used.
    if (!popup)
        return {enabled, 0};
    // Lets the page set the states on a menu that is not shown, so they can be read without a
    // popup waiting for input.
    page.PrepareListMenu(*popup);
    for (UINT id : {Page2::kCmdRemoveReplacement, Page2::kCmdRemoveAllReplacements, Page2::kCmdPropertiesOfReplacement,
                    Page2::kCmdPropertiesOfOriginal})
        enabled[id] = (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
    // The default item comes back as a command id, or as -1 when the menu has none.
    return {enabled, popup->GetDefaultItem(0)};
}

// With "Common": a.scn and e.scn have stone.png and wood.png in common; sky.png already
// replaces stone.png.
TEST_F(ReplaceRefsWizardTest, RefusedDropsChangeNothing)
{
    OpenNames({L"a.scn", L"e.scn"});
    // The flag is the "Common" option: only references shared by both scenes are listed, and
    // stricter rules apply to replacements.
    Search(L"ALL", true);
    ASSERT_EQ(ListedNames(), (std::vector<std::wstring>{L"stone.png", L"wood.png"}));
    // An accepted drop also reports DROPEFFECT_NONE, as a refused one does. Success has to be read
    // from the pairs.
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"stone.png")).second, DROPEFFECT_NONE);
    ASSERT_EQ(Pairs(), (std::map<std::wstring, std::wstring>{{L"stone.png", L"sky.png"}}));
    const int wood = ListedIndex(L"wood.png");

    struct SCase
    {
        const char* what;
        std::wstring source;
        std::vector<std::wstring> dragged;
        bool serverGone;
        const wchar_t* text;
    };
    // All cases drop onto wood.png and each breaks one rule. The last two rules belong to
    // "Common": stone.png is refused because it is listed itself, and sky.png because it already
    // replaces stone.png. Without "Common" both would be accepted.
    const SCase cases[] = {
        {"two objects", serverName, {L"sky.png", L"stone.png"}, false, Target::kRefusalSeveralObjects},
        {"another server", L"Elsewhere@otherhost", {L"sky.png"}, false, Target::kRefusalOtherServer},
        {"the server gone", serverName, {L"sky.png"}, true, Target::kRefusalServerGone},
        {"another type", serverName, {L"box.geo"}, false, Target::kRefusalOtherType},
        {"the reference itself", serverName, {L"wood.png"}, false, Target::kRefusalSameObject},
        {"a listed reference", serverName, {L"stone.png"}, false, Target::kRefusalListedReference},
        {"an assigned replacement", serverName, {L"sky.png"}, false, Target::kRefusalAssignedReplacement},
    };
    std::size_t shown = boxes.Count();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CRowFiles> rows;
        for (const std::wstring& name : c.dragged)
            rows.push_back(Row(name));
        // Makes the server disappear for this drop alone; it is set back right after, before other
        // steps look the server up.
        directory.gone = c.serverGone;
        const auto [over, drop] = Drop(c.source, rows, wood);
        directory.gone = false;
        // While dragging, the row still offers a copy. The reason for refusing is worked out at
        // the drop, so that the user gets an explanation rather than a bare "no" cursor.
        EXPECT_EQ(over, DROPEFFECT_COPY);
        EXPECT_EQ(drop, DROPEFFECT_NONE);
        // Boxes are counted over the whole test, so each case waits for exactly one more than
        // before; a case that showed two would upset the next.
        EXPECT_EQ(WaitBoxText(++shown), c.text);
        EXPECT_EQ(boxes.Boxes().back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        // The earlier pair must survive each refusal, and wood.png must still show the dashes of a
        // row without a replacement.
        EXPECT_EQ(Pairs(), (std::map<std::wstring, std::wstring>{{L"stone.png", L"sky.png"}}));
        EXPECT_EQ(ByText(L"wood.png"), L"---");
        EXPECT_EQ(Page2().GetReferencesList().GetDropHighlight(), -1);
    }
}

TEST_F(ReplaceRefsWizardTest, DropsThatAreNoObjectsOrMissARowAreIgnored)
{
    OpenNames({L"a.scn", L"b.scn"});
    Search(L"ALL", false);
    CVListCtrl& list = Page2().GetReferencesList();
    const int wood = ListedIndex(L"wood.png");
    struct SCase
    {
        const char* what;
        std::vector<std::wstring> dragged;
        bool archive;
        int index;
    };
    // These drags are turned down already while hovering, and without a box, unlike the refusals
    // above. An index of -1 aims at a point that lies on no row.
    const SCase cases[] = {
        {"out of an archive", {L"sky.png"}, true, wood},
        {"nothing dragged", {}, false, wood},
        {"beside every row", {L"sky.png"}, false, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CRowFiles> rows;
        for (const std::wstring& name : c.dragged)
            rows.push_back(Row(name));
        const auto [over, drop] = Drop(serverName, rows, c.index, c.archive);
        EXPECT_EQ(over, DROPEFFECT_NONE);
        EXPECT_EQ(drop, DROPEFFECT_NONE);
        EXPECT_EQ(list.GetDropHighlight(), -1);
        // A box would come up only after the drop has returned, so the pending events must run
        // before its absence means anything.
        Settle();
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_TRUE(replacements.empty());
    }
}

TEST_F(ReplaceRefsWizardTest, DraggingOverARowHighlightsAndShowsIt)
{
    OpenNames({L"a.scn", L"b.scn"});
    Search(L"ALL", false);
    CVListCtrl& list = Page2().GetReferencesList();
    // Kept in a variable of its own, because the data object below works on this pointer and needs
    // it for the whole drag.
    auto data = OfferFiles(serverName, {Row(L"sky.png")});
    COleDataObject object(data.get());
    ClipboardUtility::CKezDropTarget* target = Page2().GetDropTarget(&list);
    ASSERT_NE(target, nullptr);
    const int stone = ListedIndex(L"stone.png");
    // The calls follow the order of a real drag: enter, over, leave. No drop takes place, so only
    // the display may change.
    target->OnDragEnter(&list, &object, 0, PointOfRow(stone));
    EXPECT_EQ(target->OnDragOver(&list, &object, 0, PointOfRow(stone)), DROPEFFECT_COPY);
    EXPECT_EQ(list.GetDropHighlight(), stone);
    EXPECT_EQ(Text(Page2().GetReferenceName()), L"'stone.png'");
    // The point lies far below the last row. The highlight and the label must both be cleared, or
    // the page would go on naming stone.png.
    EXPECT_EQ(target->OnDragOver(&list, &object, 0, CPoint(2, 2000)), DROPEFFECT_NONE);
    EXPECT_EQ(list.GetDropHighlight(), -1);
    EXPECT_EQ(Text(Page2().GetReferenceLabel()), L"");
    // Leaving shows the selected row again.
    target->OnDragLeave(&list);
    // The test has selected nothing itself; box.geo is the row that the search left selected, and
    // the drag must not have changed that.
    EXPECT_EQ(Text(Page2().GetReferenceName()), L"'box.geo'");
}

TEST_F(ReplaceRefsWizardTest, AcceptedDropsPairTheObjectsUntilRemoved)
{
    OpenNames({L"a.scn", L"b.scn"});
    Search(L"ALL", false);
    // Before the first drop there is no pair, so "remove all" has nothing to do and must be off.
    EXPECT_FALSE(MenuState(Page2()).first.at(Page2::kCmdRemoveAllReplacements));

    // Without "Common" one object may replace several references, also one that is listed.
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
    // The drop's effect reaches the page through pending events; rows, labels and the Finish
    // button are correct only afterwards.
    Settle();
    EXPECT_TRUE(FinishEnabled());
    // An accepted drop also selects the row it landed on, and the labels and icons checked next
    // describe that row.
    EXPECT_EQ(Page2().GetSingleSelection(), ListedIndex(L"wood.png"));
    EXPECT_EQ(ByText(L"wood.png"), L"sky.png");
    EXPECT_EQ(Text(Page2().GetReferenceName()), L"'wood.png'");
    EXPECT_EQ(Text(Page2().GetReplacementLabel()), L"will be replaced by:");
    EXPECT_EQ(Text(Page2().GetReplacementName()), L"'sky.png'");
    EXPECT_NE(Page2().GetReferenceIcon().GetBitmap(), nullptr);
    EXPECT_NE(Page2().GetReplacementIcon().GetBitmap(), nullptr);
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"stone.png")).second, DROPEFFECT_NONE);
    // Another drop onto a row replaces its replacement.
    ASSERT_EQ(Drop(serverName, {Row(L"stone.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
    Settle();
    EXPECT_TRUE(boxes.Boxes().empty());
    // Two pairs from three drops: stone.png now replaces wood.png although it is itself replaced
    // by sky.png. Pairs stand side by side and are not followed as a chain.
    EXPECT_EQ(Pairs(), (std::map<std::wstring, std::wstring>{{L"stone.png", L"sky.png"}, {L"wood.png", L"stone.png"}}));
    // The map is keyed by the original's row. The replacement is checked by its UUID and server as
    // well, since a matching name alone would not prove that the right object was stored.
    const auto wood = replacements.find(Row(L"wood.png"));
    ASSERT_NE(wood, replacements.end());
    EXPECT_EQ(wood->second.GetUUID(), objects.at(L"stone.png").uuid);
    EXPECT_EQ(wood->second.GetServerIndex(), serverId);

    // The menu of the selected, replaced row.
    const auto [enabled, byDefault] = MenuState(Page2());
    EXPECT_EQ(enabled, (std::map<UINT, bool>{{Page2::kCmdRemoveReplacement, true},
                                             {Page2::kCmdRemoveAllReplacements, true},
                                             {Page2::kCmdPropertiesOfReplacement, true},
                                             {Page2::kCmdPropertiesOfOriginal, true}}));
    EXPECT_EQ(byDefault, Page2::kCmdPropertiesOfOriginal);

    // Remove the selected one: the other pair stays.
    Page2().SendMessage(WM_COMMAND, Page2::kCmdRemoveReplacement, 0);
    Settle();
    EXPECT_EQ(Pairs(), (std::map<std::wstring, std::wstring>{{L"stone.png", L"sky.png"}}));
    EXPECT_EQ(ByText(L"wood.png"), L"---");
    EXPECT_EQ(Text(Page2().GetReplacementLabel()), L"");
    EXPECT_EQ(Page2().GetReplacementIcon().GetBitmap(), nullptr);
    // One pair is left, and that is enough to finish.
    EXPECT_TRUE(FinishEnabled());
    const auto [unreplaced, unreplacedDefault] = MenuState(Page2());
    EXPECT_FALSE(unreplaced.at(Page2::kCmdRemoveReplacement));
    EXPECT_FALSE(unreplaced.at(Page2::kCmdPropertiesOfReplacement));
    EXPECT_TRUE(unreplaced.at(Page2::kCmdRemoveAllReplacements));
    EXPECT_EQ(unreplacedDefault, Page2::kCmdPropertiesOfOriginal);

    // Remove all: every row and the map.
    ASSERT_EQ(Drop(serverName, {Row(L"box.geo")}, ListedIndex(L"box.geo")).second, DROPEFFECT_NONE);
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
    // No box had appeared up to this point, as checked above, so the refusal must be the first.
    EXPECT_EQ(WaitBoxText(1), Target::kRefusalSameObject);
    ASSERT_EQ(Pairs().size(), 2u);
    Page2().SendMessage(WM_COMMAND, Page2::kCmdRemoveAllReplacements, 0);
    Settle();
    EXPECT_TRUE(replacements.empty());
    for (const std::wstring& name : ListedNames())
        EXPECT_EQ(ByText(name), L"---");
    // With the last pair gone, Finish and "remove all" both go back to their state before the
    // first drop.
    EXPECT_FALSE(FinishEnabled());
    EXPECT_FALSE(MenuState(Page2()).first.at(Page2::kCmdRemoveAllReplacements));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

// The menu as it shows, its items' states decided by the page's command route.
TEST_F(ReplaceRefsWizardTest, TheListMenuFollowsTheSelection)
{
    OpenNames({L"a.scn", L"b.scn"});
    Search(L"ALL", false);
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
    Settle();
    // Right-clicks the list and returns the entries of the popup that appears, keyed by their
    // text, with their enabled state.
    const auto shown = [this] {
        CVListCtrl& list = Page2().GetReferencesList();
        CPoint point = PointOfRow(0);
        list.ClientToScreen(&point);
        // The notification carries no position, so the cursor is put over the list first. It is on
        // row 0 every time, so differences between the calls come from the selection, not from the
        // pointer.
        EXPECT_TRUE(SetCursorPos(point.x, point.y));
        std::map<std::wstring, bool> states;
        // Has to be registered before the click is sent: the menu waits for input inside
        // SendMessage, and only this callback closes it again. It fills states by reference, which
        // is fine because the call returns before the lambda does.
        kez::ui::test::WhenPopupShows([&states](QMenu* popup) {
            states = kez::ui::test::PopupEntryStates(*popup);
            popup->close();
        });
        NMHDR hdr;
        hdr.hwndFrom = list.GetSafeHwnd();
        hdr.idFrom = Page2::IDC_LC_REFERENCES;
        hdr.code = NM_RCLICK;
        Page2().SendMessage(WM_NOTIFY, Page2::IDC_LC_REFERENCES, reinterpret_cast<LPARAM>(&hdr));
        return states;
    };
    EXPECT_EQ(shown(), (std::map<std::wstring, bool>{{L"&Remove replacement", true},
                                                     {L"Remove &all replacements", true},
                                                     {L"Pr&operties of replacement...", true},
                                                     {L"&Properties of original...", true}}));
    // box.geo has no replacement, so the two entries about the replacement go off. "Remove all"
    // stays on, since wood.png still has its pair.
    Page2().GetReferencesList().SelectRowAt(static_cast<std::uint64_t>(ListedIndex(L"box.geo")), true, false);
    EXPECT_EQ(shown(), (std::map<std::wstring, bool>{{L"&Remove replacement", false},
                                                     {L"Remove &all replacements", true},
                                                     {L"Pr&operties of replacement...", false},
                                                     {L"&Properties of original...", true}}));
    Page2().GetReferencesList().DeselectAllRows();
    // Works without a selected row, as it concerns the pairs and not the selection. Afterwards no
    // entry has anything left to act on.
    Page2().SendMessage(WM_COMMAND, Page2::kCmdRemoveAllReplacements, 0);
    EXPECT_EQ(shown(), (std::map<std::wstring, bool>{{L"&Remove replacement", false},
                                                     {L"Remove &all replacements", false},
                                                     {L"Pr&operties of replacement...", false},
                                                     {L"&Properties of original...", false}}));
}

// Without a selected row and without pairs every command is off: sent anyway, it does nothing.
TEST_F(ReplaceRefsWizardTest, CommandsThatAreOffDoNothing)
{
    OpenNames({L"a.scn", L"b.scn"});
    Search(L"ALL", false);
    Page2().GetReferencesList().DeselectAllRows();
    Settle();
    const auto [enabled, byDefault] = MenuState(Page2());
    for (const auto& [id, on] : enabled)
        EXPECT_EQ(on, false) << id;
    // No row means no entry fit to be the default, and the menu reports that as -1.
    EXPECT_EQ(byDefault, static_cast<UINT>(-1));
    EXPECT_EQ(Text(Page2().GetReferenceLabel()), L"");

    // Forgets reports from the steps before, so that the count below covers the four commands
    // alone.
    KezDebug::GetRecordingErrorReportUi().Reset();
    // Sends the commands directly, past the greyed menu entries, so the page itself has to turn
    // them away.
    for (UINT id : {Page2::kCmdRemoveReplacement, Page2::kCmdRemoveAllReplacements, Page2::kCmdPropertiesOfReplacement,
                    Page2::kCmdPropertiesOfOriginal})
        Page2().SendMessage(WM_COMMAND, id, 0);
    Settle();
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The four references found by the search are all still listed, and the wizard must still be
    // open.
    EXPECT_EQ(ListedNames().size(), 4u);
    EXPECT_TRUE(SheetAlive());
}

} // namespace
} // namespace kez::replacerefs::test
