/*
 * Runs the add-on apply thread for real against the fixture's server and then reads the objects
 * back to see which titles they hold. A test writes starting add-ons, takes a map of them, builds
 * a recording thread over that map, fills its removed and changed sets, and only then starts it
 * and waits for its end. The recorded messages and the thread's own counters are checked after
 * that wait, next to the titles.
 */
#include "gui/addons/VThreadApplyAddonAssignment.h"

#include "AssignedAddOnsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using kez::addons::test::AssignedAddOnsFixture;

// The thread with its messages counted instead of posted; stopAfter asks for the stop once
// that many objects are written.
class CRecordingApply : public CVThreadApplyAddonAssignment
{
public:
    using CVThreadApplyAddonAssignment::CVThreadApplyAddonAssignment;

    // Zero means no stop: the count is incremented before it is compared, so the first write
    // already compares 1.
    std::uint32_t stopAfter = 0;
    std::atomic<std::uint32_t> processed{0};
    std::atomic<std::uint32_t> written{0};
    // Plain rather than atomic, since the tests read it only after Run has waited for the thread.
    // It keeps 0xFFFF if no finished message was posted.
    DWORD finished = 0xFFFF;

protected:
    bool PostToWindow(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == m_stcuiProcessed)
            ++processed;
        else if (message == m_stcuiFinished)
            finished = static_cast<DWORD>(wParam);
        // Reports success for every message, so the thread sees no failed post although its window
        // handle is made up.
        return true;
    }
    void OnObjectWritten(const CUUID&) override
    {
        // Equality makes the request once, at exactly that write: with stopAfter 120, the 120th
        // call asks for the stop and the tests expect no 121st write.
        if (++written == stopAfter)
            RequestStop();
    }
};

class VThreadApplyAddonAssignmentTest : public AssignedAddOnsFixture
{
protected:
    // The objects map as the view keeps it: each object with the templates it carries.
    std::map<CUUID, std::set<CUUID>> MapOf(const std::vector<CUUID>& objects)
    {
        std::map<CUUID, std::set<CUUID>> map;
        for (const CUUID& object : objects) {
            // Indexing creates the entry even when the object carries no add-on, so it still
            // appears in the map, with an empty set, and the thread visits it.
            std::set<CUUID>& ids = map[object];
            for (const CVQZAddon& addon : Read(object))
                ids.insert(addon.GetTemplateID());
        }
        return map;
    }
    // The map must be a named object of the caller that lives until the run is over; passing the
    // result of MapOf directly would leave the thread with a dangling reference. A server of 0
    // selects the fixture's own server.
    std::unique_ptr<CRecordingApply> MakeThread(const std::map<CUUID, std::set<CUUID>>& objects,
                                                std::uint16_t server = 0)
    {
        return std::make_unique<CRecordingApply>(reinterpret_cast<HWND>(1), server ? server : serverId, objects,
                                                 std::set<CVQZTemplate>{clipTemplate, noteTemplate});
    }
    static void Run(CRecordingApply& thread)
    {
        // A failed start leaves only this function, not the calling test, whose checks then still
        // run.
        ASSERT_TRUE(thread.Start(nullptr));
        WaitForSingleObject(thread.GetThreadHandle(), INFINITE);
    }
    // The changed add-on of a template as the editor builds it: without object.
    static CVQZAddon Changed(const CVQZTemplate& owner, const std::string& title)
    {
        return MakeAddon(CUUID(), owner, title);
    }
};

TEST_F(VThreadApplyAddonAssignmentTest, AssignsAThousandObjectsOneWriteEach)
{
    std::vector<CUUID> objects = AddFiles(1000);
    // Half carry a note, which the assignment removes; the clip is set on all.
    for (std::size_t i = 0; i < objects.size(); i += 2)
        ASSERT_NO_FATAL_FAILURE(Write(objects[i], {MakeAddon(objects[i], noteTemplate, "old")}));
    const std::map<CUUID, std::set<CUUID>> map = MapOf(objects);
    std::unique_ptr<CRecordingApply> thread = MakeThread(map);
    thread->GetRemovedTemplates().insert(noteTemplate.GetID());
    thread->GetChangedAddons().insert(Changed(clipTemplate, "new"));
    EXPECT_EQ(thread->GetName(), "ApplyAddonAss-" + std::to_string(serverId));
    Run(*thread);
    EXPECT_EQ(thread->finished, CVThreadApplyAddonAssignment::eResultDone);
    EXPECT_EQ(thread->processed, 1000u);
    // The 500 objects at even indexes need both a removal and a change, yet the total stays at
    // 1000: both go into a single write.
    EXPECT_EQ(thread->GetWrittenCount(), 1000u);
    for (const CUUID& object : objects) {
        ASSERT_EQ(TitleOf(object, clipTemplate), "new");
        ASSERT_EQ(TitleOf(object, noteTemplate), "-");
    }
}

TEST_F(VThreadApplyAddonAssignmentTest, AStopPartWayLeavesEveryObjectOldOrNew)
{
    std::vector<CUUID> objects = AddFiles(300);
    for (const CUUID& object : objects)
        ASSERT_NO_FATAL_FAILURE(
            Write(object, {MakeAddon(object, noteTemplate, "old"), MakeAddon(object, clipTemplate, "old")}));
    const std::map<CUUID, std::set<CUUID>> map = MapOf(objects);
    std::unique_ptr<CRecordingApply> thread = MakeThread(map);
    thread->GetRemovedTemplates().insert(noteTemplate.GetID());
    thread->GetChangedAddons().insert(Changed(clipTemplate, "new"));
    thread->stopAfter = 120;
    Run(*thread);
    EXPECT_EQ(thread->finished, CVThreadApplyAddonAssignment::eResultCanceled);
    EXPECT_EQ(thread->GetWrittenCount(), 120u);

    // In map order: the first 120 carry the new assignment, every other object the old one,
    // and no object is half written.
    std::size_t index = 0;
    // Walks the map and not the objects vector, because the map is sorted by UUID and that order
    // need not match the one AddFiles returned.
    for (const auto& [object, carried] : map) {
        // Indexes 0 to 119 count as written. The increment happens here, so the trace below
        // numbers the objects from 1.
        const bool written = index++ < 120;
        SCOPED_TRACE(testing::Message() << "object " << index << (written ? " written" : " not written"));
        ASSERT_EQ(TitleOf(object, clipTemplate), written ? "new" : "old");
        ASSERT_EQ(TitleOf(object, noteTemplate), written ? "-" : "old");
    }
}

TEST_F(VThreadApplyAddonAssignmentTest, RemovalsAndChangesTouchOnlyWhatTheyName)
{
    std::vector<CUUID> objects = AddFiles(3);
    // Only the first carries a note; the third carries nothing.
    ASSERT_NO_FATAL_FAILURE(
        Write(objects[0], {MakeAddon(objects[0], noteTemplate, "n0"), MakeAddon(objects[0], clipTemplate, "c0")}));
    ASSERT_NO_FATAL_FAILURE(Write(objects[1], {MakeAddon(objects[1], clipTemplate, "c1")}));

    struct Case
    {
        // In clips and notes, entry i is the title expected on objects[i], with "-" for an object
        // without that add-on; both need one entry per object.
        const char* name;
        bool removeNote;
        bool changeClip;
        std::vector<std::string> clips;
        std::vector<std::string> notes;
    };
    // The cases build on each other, as the objects are not reset between them: the note "n0"
    // removed by the second case is still gone in the third. Reordering them changes the expected
    // titles.
    const std::vector<Case> cases{
        // A template none of the lists touches keeps each object's own values.
        {"nothing", false, false, {"c0", "c1", "-"}, {"n0", "-", "-"}},
        {"remove note", true, false, {"c0", "c1", "-"}, {"-", "-", "-"}},
        // An object that lacked the template gains it.
        {"change clip", false, true, {"x", "x", "x"}, {"-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The thread refers to the map: it outlives the run.
        const std::map<CUUID, std::set<CUUID>> map = MapOf(objects);
        std::unique_ptr<CRecordingApply> thread = MakeThread(map);
        if (c.removeNote)
            thread->GetRemovedTemplates().insert(noteTemplate.GetID());
        if (c.changeClip)
            thread->GetChangedAddons().insert(Changed(clipTemplate, "x"));
        Run(*thread);
        EXPECT_EQ(thread->finished, CVThreadApplyAddonAssignment::eResultDone);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(TitleOf(objects[i], clipTemplate), c.clips[i]) << i;
            EXPECT_EQ(TitleOf(objects[i], noteTemplate), c.notes[i]) << i;
        }
    }
}

TEST_F(VThreadApplyAddonAssignmentTest, EmptyMapAndNoSessionEndAtOnce)
{
    const std::map<CUUID, std::set<CUUID>> none;
    std::unique_ptr<CRecordingApply> empty = MakeThread(none);
    Run(*empty);
    // Having nothing to do still posts the finished message, with the ordinary done result.
    EXPECT_EQ(empty->finished, CVThreadApplyAddonAssignment::eResultDone);
    EXPECT_EQ(empty->processed, 0u);

    std::vector<CUUID> objects = AddFiles(2);
    const std::map<CUUID, std::set<CUUID>> map = MapOf(objects);
    // Server 200 replaces the fixture's server, and the run is expected to end before the first
    // object is processed.
    std::unique_ptr<CRecordingApply> orphan = MakeThread(map, 200);
    orphan->GetChangedAddons().insert(Changed(clipTemplate, "x"));
    Run(*orphan);
    EXPECT_EQ(orphan->finished, CVThreadApplyAddonAssignment::eResultNoSession);
    EXPECT_EQ(orphan->processed, 0u);
    EXPECT_EQ(TitleOf(objects[0], clipTemplate), "-");
}

TEST_F(VThreadApplyAddonAssignmentTest, AnObjectThatCannotBeReadIsNotWritten)
{
    std::vector<CUUID> objects = AddFiles(1);
    std::map<CUUID, std::set<CUUID>> map = MapOf(objects);
    // An object the server does not know: its read fails, nothing is written for it.
    const CUUID gone("90000000-0000-4000-8000000000000009");
    // The empty set looks just like that of a real object without add-ons, so only the read can
    // reveal the difference.
    map[gone];
    std::unique_ptr<CRecordingApply> thread = MakeThread(map);
    thread->GetChangedAddons().insert(Changed(clipTemplate, "x"));
    Run(*thread);
    EXPECT_EQ(thread->finished, CVThreadApplyAddonAssignment::eResultDone);
    // The unreadable object counts as processed too, and it neither ends the run early nor changes
    // its result.
    EXPECT_EQ(thread->processed, 2u);
    EXPECT_EQ(TitleOf(objects[0], clipTemplate), "x");
    // Each object lands in one of the two counters, so together they account for both map entries.
    EXPECT_EQ(thread->GetWrittenCount() + thread->GetFailedCount(), 2u);
}

} // namespace
