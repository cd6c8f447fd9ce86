// The add-on tree as drag source and drop target: what a drag carries, where a drop is taken,
// and what a drop writes to the server.
#include "AddOnsTreeFixture.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "gui/addons/VAddOnsInfoViewDropTarget.h"
#include "gui/controls/ClipboardObjects.h"

#include <QMimeData>

#include <memory>

namespace kez::addons::test {
namespace {

using Target = CVAddOnsInfoViewDropTargetTcInfo;

// Where in an item's row a drag point lies. The half matters where a template is dropped on a
// group, since the two halves ask for different places.
enum class EAt
{
    eMiddle,
    eUpper,
    eLower,
};

// Shared base of both drop suites. A drag goes through serialised MIME bytes here rather than
// through objects in memory, so reading the offer is tested along with deciding on it.
class DropFixture : public AddOnsTreeTest
{
public:
    // A, B and C with sort ids 0, 1 and 2; in A the drafts T1 (e1, e2, e3), T2 and T3, in B the
    // draft U1 and the published P (p1, p2). Everything expanded.
    void MakeServer()
    {
        // Sort ids run without gaps from 0 among the groups and again within A and within B, so an
        // item dropped in front or in between meets taken ids and forces a renumbering.
        SetGroups({Group(1, "A", 0), Group(2, "B", 1), Group(3, "C", 2)});
        AddTemplate(MakeTemplate("T1", eStageDraft, Id(1), {"e1", "e2", "e3"}, 0));
        AddTemplate(MakeTemplate("T2", eStageDraft, Id(1), {"f"}, 1));
        AddTemplate(MakeTemplate("T3", eStageDraft, Id(1), {"g"}, 2));
        AddTemplate(MakeTemplate("U1", eStageDraft, Id(2), {"u"}, 0));
        AddTemplate(MakeTemplate("P", eStagePublished, Id(2), {"p1", "p2"}, 1));
        // The view is opened once the caches are complete, or the outline below could be compared
        // with a tree still filling. The ASSERT macros leave just this void method, so callers
        // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(WaitFor([&] { return CachedTemplates().size() == 5 && CachedGroups().size() == 3; }));
        ASSERT_NO_FATAL_FAILURE(Open());
        CVTreeCtrlEx::ExpandSubtree(Tree(), TVI_ROOT, true, true);
        ASSERT_EQ(Outline(), L"<ungrouped>\nA\n  T1\n    e1\n    e2\n    e3\n  T2\n    f\n  T3\n    g\nB\n  U1\n    u\n"
                             L"  P\n    p1\n    p2\nC\n");
    }

    std::wstring Source() const { return *CKezDbServers::Instance()->GetServerName(serverId); }

    // The row the tree puts on a drag of the item.
    CRowAddOnTemplate Row(const wchar_t* item)
    {
        std::unique_ptr<CRow> row;
        EXPECT_TRUE(view->BuildDragRow(Find(item), row)) << item;
        auto* typed = dynamic_cast<CRowAddOnTemplate*>(row.get());
        return typed ? *typed : CRowAddOnTemplate(CUUID());
    }

    // Packs rows as a drag would bring them: fills a clipboard object, prepares its header after
    // the last row and stores the bytes under the MIME type of the object's own format. Source and
    // row count are free, so a test can also offer what must be refused.
    static std::unique_ptr<QMimeData> Offer(const std::wstring& source, const std::vector<CRowAddOnTemplate>& rows)
    {
        ClipboardUtility::CClipboardKezAddOnTemplates object(source, ClipboardUtility::kOperationNone);
        for (const CRowAddOnTemplate& row : rows)
            object.AddRow(row);
        object.PrepareHeader();
        const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
        auto data = std::make_unique<QMimeData>();
        // QByteArray copies the bytes here, so the data stays valid after the local vector is
        // gone.
        data->setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        return data;
    }

    // A point on the item's text, centred across it; TRUE asks for the text's rectangle rather
    // than the whole line.
    CPoint At(const wchar_t* item, EAt at)
    {
        RECT rect{};
        EXPECT_TRUE(Tree().GetItemRect(Find(item), &rect, TRUE)) << item;
        // The outer points lie one pixel inside the edges, as a RECT's bottom no longer belongs to
        // it: with top 40 and bottom 60 the upper point is 41, the lower 59 and the middle 50.
        const int y = at == EAt::eUpper   ? rect.top + 1
                      : at == EAt::eLower ? rect.bottom - 1
                                          : (rect.top + rect.bottom) / 2;
        return CPoint((rect.left + rect.right) / 2, y);
    }

    Target* DropTarget() { return dynamic_cast<Target*>(view->GetDropTarget(&Tree())); }

    // Enters the tree, moves to the point and returns what the move answers. The drag is left
    // pending so that highlight and insert mark can be read; the caller ends it with
    // OnDragLeave().
    DROPEFFECT Over(QMimeData& offered, CPoint point)
    {
        COleDataObject object(&offered);
        Target* target = DropTarget();
        target->OnDragEnter(&Tree(), &object, 0, point);
        return target->OnDragOver(&Tree(), &object, 0, point);
    }
    // Plays enter, over and drop in their usual order. The drop is handed DROPEFFECT_MOVE whatever
    // OnDragOver() answered, so a refusal seen here comes from the drop itself.
    DROPEFFECT Drop(QMimeData& offered, CPoint point)
    {
        COleDataObject object(&offered);
        Target* target = DropTarget();
        target->OnDragEnter(&Tree(), &object, 0, point);
        target->OnDragOver(&Tree(), &object, 0, point);
        return target->OnDropEx(&Tree(), &object, DROPEFFECT_MOVE, DROPEFFECT_MOVE, point);
    }

    std::map<std::string, std::int32_t> GroupSortIds()
    {
        std::map<std::string, std::int32_t> ids;
        for (const CVQZTemplateGroup& group : CachedGroups())
            ids[group.GetName()] = group.GetSortID();
        return ids;
    }
    std::map<std::string, std::int32_t> TemplateSortIds(const CUUID& group)
    {
        std::map<std::string, std::int32_t> ids;
        for (const CVQZTemplate& templ : CachedTemplates())
            if (templ.GetGroupID() == group)
                ids[templ.GetName()] = templ.GetSortID();
        return ids;
    }
    // Entry names in the template's own order. An unknown template gives an empty list, so a
    // WaitFor() on the result just goes on waiting.
    std::vector<std::string> EntriesOf(const std::string& name)
    {
        std::vector<std::string> names;
        if (const std::optional<CVQZTemplate> templ = Cached(name))
            for (std::size_t index = 0; index < templ->SizeOfSubEntries(); ++index)
                names.push_back(templ->GetSubEntry(index)->GetName());
        return names;
    }
};

struct SOver
{
    const char* name;
    const wchar_t* dragged;
    const wchar_t* target;
    EAt at;
    DROPEFFECT effect;
    // The insert mark's item (null for none) when the drop is taken.
    const wchar_t* mark;
};

class DragOverTest : public DropFixture, public ::testing::WithParamInterface<SOver>
{
};

TEST_P(DragOverTest, DecidesWhereTheDragLands)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    const SOver& c = GetParam();
    const auto offered = Offer(Source(), {Row(c.dragged)});
    EXPECT_EQ(Over(*offered, At(c.target, c.at)), c.effect);
    // A refused drag must show neither cue, while a taken one highlights the target itself even
    // where the insert mark is null.
    if (c.effect == DROPEFFECT_NONE) {
        EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
        EXPECT_EQ(Tree().GetInsertMark(), nullptr);
    } else {
        EXPECT_EQ(Tree().GetDropHilightItem(), Find(c.target));
        EXPECT_EQ(Tree().GetInsertMark(), c.mark ? Find(c.mark) : nullptr);
    }
    DropTarget()->OnDragLeave(&Tree());
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    EXPECT_EQ(Tree().GetInsertMark(), nullptr);
}

constexpr DROPEFFECT kNone = DROPEFFECT_NONE;
constexpr DROPEFFECT kMove = DROPEFFECT_MOVE;

// A group goes before a target above it and after one below it: C onto A marks A, A onto C marks
// C. A drop that would change nothing is refused, such as T2 onto T1, which it already follows. On
// another group, the upper half just moves the template in and shows no mark, while the lower half
// marks the group for first place. Entries move inside their own draft: e1 is refused by T2, and
// p1 by p2, as P is published.
INSTANTIATE_TEST_SUITE_P(
    Each, DragOverTest,
    ::testing::Values(SOver{"GroupBeforeAnUpperGroup", L"C", L"A", EAt::eMiddle, kMove, L"A"},
                      SOver{"GroupAfterALowerGroup", L"A", L"C", EAt::eMiddle, kMove, L"C"},
                      SOver{"GroupOntoItself", L"A", L"A", EAt::eMiddle, kNone, nullptr},
                      SOver{"GroupOntoUngrouped", L"A", L"<ungrouped>", EAt::eMiddle, kNone, nullptr},
                      SOver{"GroupOntoATemplate", L"A", L"U1", EAt::eMiddle, kNone, nullptr},
                      SOver{"TemplateAfterAnotherOfItsGroup", L"T3", L"T1", EAt::eMiddle, kMove, L"T1"},
                      SOver{"TemplateOntoTheOneRightBeforeIt", L"T2", L"T1", EAt::eMiddle, kNone, nullptr},
                      SOver{"TemplateOntoItself", L"T2", L"T2", EAt::eMiddle, kNone, nullptr},
                      SOver{"FirstTemplateOntoItsGroup", L"T1", L"A", EAt::eLower, kNone, nullptr},
                      SOver{"TemplateToTheFrontOfItsGroup", L"T2", L"A", EAt::eLower, kMove, L"A"},
                      SOver{"TemplateIntoTheUpperHalfOfAGroup", L"U1", L"A", EAt::eUpper, kMove, nullptr},
                      SOver{"TemplateIntoTheLowerHalfOfAGroup", L"U1", L"A", EAt::eLower, kMove, L"A"},
                      SOver{"TemplateIntoAnEmptyGroup", L"T1", L"C", EAt::eMiddle, kMove, nullptr},
                      SOver{"TemplateIntoUngrouped", L"T1", L"<ungrouped>", EAt::eMiddle, kMove, nullptr},
                      SOver{"TemplateAfterATemplateOfAnotherGroup", L"T1", L"U1", EAt::eMiddle, kMove, L"U1"},
                      SOver{"TemplateOntoAnEntry", L"T1", L"e2", EAt::eMiddle, kNone, nullptr},
                      SOver{"EntryToTheFront", L"e3", L"T1", EAt::eMiddle, kMove, L"T1"},
                      SOver{"FirstEntryToTheFront", L"e1", L"T1", EAt::eMiddle, kNone, nullptr},
                      SOver{"EntryAfterAnother", L"e1", L"e2", EAt::eMiddle, kMove, L"e2"},
                      SOver{"EntryOntoItself", L"e1", L"e1", EAt::eMiddle, kNone, nullptr},
                      SOver{"EntryOntoAGroup", L"e1", L"A", EAt::eMiddle, kNone, nullptr},
                      SOver{"EntryIntoAnotherTemplate", L"e1", L"T2", EAt::eMiddle, kNone, nullptr},
                      SOver{"EntryOfAPublishedTemplate", L"p1", L"p2", EAt::eMiddle, kNone, nullptr}),
    [](const ::testing::TestParamInfo<SOver>& info) { return info.param.name; });

class VAddOnsInfoViewDropTargetTest : public DropFixture
{
};

TEST_F(VAddOnsInfoViewDropTargetTest, DragsCarryOneRowOfTheirKind)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    std::unique_ptr<CRow> row;
    EXPECT_FALSE(view->BuildDragRow(Find(L"<ungrouped>"), row));
    EXPECT_EQ(row, nullptr);
    const CVQZTemplate t1 = *Cached("T1");
    struct SCase
    {
        const wchar_t* item;
        std::uint32_t kind;
        CUUID key;
    };
    // GetTemplateId() answers the group's id for a group row, so that id alone doesn't tell a
    // group from a template. An entry carries its template's id and is told apart by its name.
    for (const SCase& c :
         {SCase{L"A", Target::eDraggedGroup, Id(1)}, SCase{L"T1", Target::eDraggedTemplate, t1.GetID()},
          SCase{L"e2", Target::eDraggedEntry, t1.GetID()}}) {
        const CRowAddOnTemplate dragged = Row(c.item);
        EXPECT_EQ(Target::GetDraggedObjectKind(dragged), c.kind) << c.item;
        EXPECT_EQ(dragged.GetTemplateId(), c.key) << c.item;
    }
    EXPECT_EQ(Row(L"T1").GetGroupId(), Id(1));
    EXPECT_EQ(Row(L"e2").GetName(), L"e2");
    CRowAddOnTemplate both(t1.GetID(), Id(1));
    both.SetOrAddColumn(CRowAddOnTemplate::eColName, std::wstring(L"x"));
    EXPECT_EQ(Target::GetDraggedObjectKind(both), Target::eDraggedNone);
    EXPECT_EQ(Target::GetDraggedObjectKind(CRowAddOnTemplate(CUUID())), Target::eDraggedNone);
}

TEST_F(VAddOnsInfoViewDropTargetTest, ForeignTwoRowAndInvalidDragsAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    const CPoint point = At(L"T1", EAt::eMiddle);
    CRowAddOnTemplate invalid(Cached("T3")->GetID(), Id(1));
    invalid.SetOrAddColumn(CRowAddOnTemplate::eColName, std::wstring(L"g"));
    struct SCase
    {
        const char* what;
        std::unique_ptr<QMimeData> offered;
    };
    // Each case spoils one thing about a drag of T3 onto T1, which is taken when T3 comes alone,
    // valid and from this server (TemplateAfterAnotherOfItsGroup).
    SCase cases[] = {{"another server", Offer(L"Depot@localhost", {Row(L"T3")})},
                     {"no server", Offer(L"", {Row(L"T3")})},
                     {"two rows", Offer(Source(), {Row(L"T3"), Row(L"T2")})},
                     {"an invalid row", Offer(Source(), {invalid})}};
    for (SCase& c : cases) {
        EXPECT_EQ(Over(*c.offered, point), DROPEFFECT_NONE) << c.what;
        EXPECT_EQ(Drop(*c.offered, point), DROPEFFECT_NONE) << c.what;
        DropTarget()->OnDragLeave(&Tree());
    }
    EXPECT_EQ(TemplateSortIds(Id(1)), (std::map<std::string, std::int32_t>{{"T1", 0}, {"T2", 1}, {"T3", 2}}));
}

using SortIds = std::map<std::string, std::int32_t>;

TEST_F(VAddOnsInfoViewDropTargetTest, GroupDropsRenumberOnlyWhatCollides)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    // C onto A: C first, and A and B move up one each.
    auto offered = Offer(Source(), {Row(L"C")});
    // Ids are A 0, B 1, C 2. C takes A's 0, which pushes A to 1, and that in turn pushes B to 2.
    EXPECT_EQ(Drop(*offered, At(L"A", EAt::eMiddle)), DROPEFFECT_MOVE);
    EXPECT_TRUE(WaitFor([&] { return GroupSortIds() == SortIds{{"C", 0}, {"A", 1}, {"B", 2}}; }));
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), L"C");
    // The tree is waited for on its own, as the cached ids can be right before the rows are in
    // their new order.
    EXPECT_TRUE(WaitFor([&] { return Texts(nullptr) == std::vector<std::wstring>{L"<ungrouped>", L"C", L"A", L"B"}; }));

    // B onto C from below: before C, and the groups from C on move up one each.
    offered = Offer(Source(), {Row(L"B")});
    EXPECT_EQ(Drop(*offered, At(L"C", EAt::eMiddle)), DROPEFFECT_MOVE);
    EXPECT_TRUE(WaitFor([&] { return GroupSortIds() == SortIds{{"B", 0}, {"C", 1}, {"A", 2}}; }));
    EXPECT_TRUE(WaitFor([&] { return Texts(nullptr) == std::vector<std::wstring>{L"<ungrouped>", L"B", L"C", L"A"}; }));

    // B onto A from above: after A with A's sort id plus one; nothing follows.
    offered = Offer(Source(), {Row(L"B")});
    // From B 0, C 1, A 2: B becomes 3, and 0 is left unused, as C and A keep their ids.
    EXPECT_EQ(Drop(*offered, At(L"A", EAt::eMiddle)), DROPEFFECT_MOVE);
    EXPECT_TRUE(WaitFor([&] { return GroupSortIds() == SortIds{{"C", 1}, {"A", 2}, {"B", 3}}; }));
    EXPECT_TRUE(WaitFor([&] { return Texts(nullptr) == std::vector<std::wstring>{L"<ungrouped>", L"C", L"A", L"B"}; }));

    // A onto C from below: A gets 0, and C, already above that, is left as it is, and B too.
    offered = Offer(Source(), {Row(L"A")});
    // From C 1, A 2, B 3: the free 0 suits A, so no other id collides and just A's changes.
    EXPECT_EQ(Drop(*offered, At(L"C", EAt::eMiddle)), DROPEFFECT_MOVE);
    EXPECT_TRUE(WaitFor([&] { return GroupSortIds() == SortIds{{"A", 0}, {"C", 1}, {"B", 3}}; }));
}

TEST_F(VAddOnsInfoViewDropTargetTest, TemplateDropsMoveAndRenumber)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    // Kept to show that a move changes the template in place and makes no copy under a new id.
    const CUUID u1 = Cached("U1")->GetID();
    // Upper half of another group: only the group changes.
    auto offered = Offer(Source(), {Row(L"U1")});
    EXPECT_EQ(Drop(*offered, At(L"A", EAt::eUpper)), DROPEFFECT_MOVE);
    EXPECT_TRUE(WaitFor([&] { return Cached("U1")->GetGroupID() == Id(1); }));
    EXPECT_EQ(Cached("U1")->GetSortID(), 0);
    EXPECT_EQ(Cached("U1")->GetID(), u1);
    // U1 keeps its 0 beside T1's 0: a drop on the upper half doesn't renumber, so ids within a
    // group can be equal.
    EXPECT_EQ(TemplateSortIds(Id(1)), (SortIds{{"T1", 0}, {"T2", 1}, {"T3", 2}, {"U1", 0}}));
    // The next drag starts from the tree as the server's notifications left it.
    EXPECT_TRUE(WaitFor([&] { return Find(L"U1", Find(L"A")) != nullptr; }));

    // Lower half of a group: first in it, the group's templates renumbered from 0.
    offered = Offer(Source(), {Row(L"T2")});
    // Rows that the notifications have changed may be closed, and At() needs their rectangles, so
    // the tree is opened again before the point is taken.
    CVTreeCtrlEx::ExpandSubtree(Tree(), TVI_ROOT, true, true);
    EXPECT_EQ(Drop(*offered, At(L"B", EAt::eLower)), DROPEFFECT_MOVE);
    EXPECT_TRUE(WaitFor([&] { return TemplateSortIds(Id(2)) == SortIds{{"T2", 0}, {"P", 1}}; }));

    // Right after a template of the same group.
    EXPECT_TRUE(WaitFor([&] { return Find(L"T2", Find(L"B")) != nullptr; }));
    CVTreeCtrlEx::ExpandSubtree(Tree(), TVI_ROOT, true, true);
    offered = Offer(Source(), {Row(L"T3")});
    const std::vector<std::wstring> before = Texts(Find(L"A"));
    // T1 and U1 are tied at 0 and T3 has 2; the order is pinned here because the ids expected next
    // follow from it.
    ASSERT_EQ(before, (std::vector<std::wstring>{L"T1", L"U1", L"T3"}));
    EXPECT_EQ(Drop(*offered, At(L"T1", EAt::eMiddle)), DROPEFFECT_MOVE);
    // The new order T1, T3, U1 is numbered through from 0, which also ends the tie between T1 and
    // U1.
    EXPECT_TRUE(WaitFor([&] { return TemplateSortIds(Id(1)) == SortIds{{"T1", 0}, {"T3", 1}, {"U1", 2}}; }));
    EXPECT_TRUE(WaitFor([&] { return Texts(Find(L"A")) == std::vector<std::wstring>{L"T1", L"T3", L"U1"}; }));
}

TEST_F(VAddOnsInfoViewDropTargetTest, EntryDropsReorderADraft)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    struct SCase
    {
        const wchar_t* dragged;
        const wchar_t* target;
        std::vector<std::string> entries;
    };
    // The cases build on one another: e1 e2 e3 becomes e3 e1 e2, then e1 e3 e2, then e3 e2 e1.
    // Dropping on the template means first place, dropping on an entry means right after it.
    for (const SCase& c : {SCase{L"e3", L"T1", {"e3", "e1", "e2"}}, SCase{L"e3", L"e1", {"e1", "e3", "e2"}},
                           SCase{L"e1", L"e2", {"e3", "e2", "e1"}}}) {
        CVTreeCtrlEx::ExpandSubtree(Tree(), TVI_ROOT, true, true);
        const auto offered = Offer(Source(), {Row(c.dragged)});
        // An entry drop answers no effect: nothing moves in the tree until the server says so.
        EXPECT_EQ(Drop(*offered, At(c.target, EAt::eMiddle)), DROPEFFECT_NONE);
        EXPECT_TRUE(WaitFor([&] { return EntriesOf("T1") == c.entries; })) << c.dragged << " " << c.target;
        std::vector<std::wstring> wide;
        for (const std::string& name : c.entries)
            wide.push_back(std::wstring(name.begin(), name.end()));
        // Waiting for the rows, too, gives the next round's Find() and At() the new order to work
        // on.
        EXPECT_TRUE(WaitFor([&] { return Texts(Find(L"T1")) == wide; }));
    }
}

} // namespace
} // namespace kez::addons::test
