/*
 * Tests the thread that reads the add-ons of queued objects and sends them to the view in batches,
 * followed by one end message with a result. A derived thread records those messages instead of
 * posting them, so no view is needed and the tests wait on the thread handle alone. The static
 * helpers behind the reading, which convert add-ons and merge a single object into the view's
 * model, are also called directly.
 */
#include "gui/addons/VThreadAddObjects.h"

#include "AssignedAddOnsFixture.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/addons/VAssignedAddOns.h"
#include "gui/addons/VAssignedAddOnsInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using kez::addons::test::AssignedAddOnsFixture;

// The thread with the view's side recorded: the size of each batch and the end's result.
class CRecordingThread : public CVThreadAddObjects
{
public:
    using CVThreadAddObjects::CVThreadAddObjects;

    // Number of objects after which the thread asks itself to stop; 0 lets it run to the end.
    std::size_t stopAfter = 0;
    // Guards the records while the thread writes them. The tests read them without it, which is
    // fine only because they wait for the thread to end first.
    std::mutex lock;
    std::vector<std::size_t> batches;
    std::vector<std::vector<CUUID>> batchObjects;
    // One number per object, running on across batches, in the order in which the objects were
    // read.
    std::vector<std::size_t> addOnCounts;
    // Starts with a value no test expects as a result, so a missing end message cannot pass for a
    // result.
    DWORD endResult = 0xFFFF;
    bool ended = false;

protected:
    // Stands in for posting to the window and runs on the reading thread. Returning true tells the
    // caller that the message was delivered.
    bool PostToView(UINT message, WPARAM wParam, LPARAM) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (message == m_stcuiAddEntriesToList) {
            // The batch travels as a raw pointer in wParam and belongs to whoever receives it, so
            // it is put under a unique_ptr at once and freed after recording.
            std::unique_ptr<CVMessageAddEntriesToList> batch(reinterpret_cast<CVMessageAddEntriesToList*>(wParam));
            batches.push_back(batch->m_deqEntries.size());
            std::vector<CUUID> objects;
            for (const SEntry* entry : batch->m_deqEntries) {
                objects.emplace_back(entry->m_pRow->GetUUID());
                addOnCounts.push_back(entry->m_mapAddOns.size());
            }
            batchObjects.push_back(objects);
        } else if (message == m_stcuiEndFillList) {
            endResult = static_cast<DWORD>(wParam);
            ended = true;
        }
        return true;
    }
    void OnObjectRead(std::size_t read) override
    {
        // The stop is requested from the reading thread itself at an exact count. A request from
        // the test's thread would fall at a different object on each run.
        if (stopAfter != 0 && read == stopAfter)
            RequestStop();
    }
};

class VThreadAddObjectsTest : public AssignedAddOnsFixture
{
protected:
    std::unique_ptr<CRecordingThread> MakeThread(const std::vector<CUUID>& objects, std::uint16_t server = 0)
    {
        // Uses the templates the console currently publishes; the other overload lets a test
        // choose them.
        return MakeThread(objects, PublishedTemplates(), server);
    }
    std::unique_ptr<CRecordingThread> MakeThread(const std::vector<CUUID>& objects, std::set<CVQZTemplate> templates,
                                                 std::uint16_t server = 0)
    {
        // Any window will do: the recording thread posts nothing.
        auto thread = std::make_unique<CRecordingThread>(reinterpret_cast<HWND>(1), nullptr, server ? server : serverId,
                                                         std::move(templates));
        std::vector<CRowFiles*> rows = Rows(objects, server);
        // Each row passes to the thread's ownership here, so the vector is left with pointers that
        // must not be freed again.
        for (CRowFiles* row : rows)
            thread->QueueObject(std::unique_ptr<CRowFiles>(row));
        return thread;
    }
    static void Run(CRecordingThread& thread)
    {
        ASSERT_TRUE(thread.Start(nullptr));
        // The wait comes before any look at the records. The calling thread needs no message loop
        // meanwhile, since nothing is posted to it.
        WaitForSingleObject(thread.GetThreadHandle(), INFINITE);
    }
};

// A batch holds 100 objects: 250 are sent as 100, 100 and 50. Exactly 100 give one batch with no
// empty one after it, and the end message follows in each case, also after a cancel.
TEST_F(VThreadAddObjectsTest, PostsFullBatchesThenTheRestThenTheEnd)
{
    struct Case
    {
        std::size_t objects;
        std::size_t stopAfter;
        std::vector<std::size_t> batches;
        DWORD result;
    };
    const std::vector<Case> cases{
        {250, 0, {100, 100, 50}, CVThreadAddObjects::eResultDone},
        // The 30 objects of the unfinished batch are dropped with it.
        {250, 130, {100}, CVThreadAddObjects::eResultCanceled},
        {100, 0, {100}, CVThreadAddObjects::eResultDone},
        {1, 0, {1}, CVThreadAddObjects::eResultDone},
    };
    const std::vector<CUUID> files = AddFiles(250);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objects << " objects, stop after " << c.stopAfter);
        // Each case takes the first files of the same 250, so the server is filled only once.
        const std::vector<CUUID> objects(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(c.objects));
        std::unique_ptr<CRecordingThread> thread = MakeThread(objects);
        thread->stopAfter = c.stopAfter;
        Run(*thread);
        EXPECT_EQ(thread->batches, c.batches);
        EXPECT_TRUE(thread->ended);
        EXPECT_EQ(thread->endResult, c.result);
        // Calling front() on an empty vector is undefined, so the order is checked only when a
        // batch has arrived.
        if (!thread->batchObjects.empty()) {
            EXPECT_EQ(thread->batchObjects.front().front(), objects.front()) << "reading order is queue order";
        }
    }
}

TEST_F(VThreadAddObjectsTest, ObjectsWithAndWithoutAddOnsAreAllListed)
{
    const std::vector<CUUID> files = AddFiles(3);
    ASSERT_NO_FATAL_FAILURE(
        Write(files[0], {MakeAddon(files[0], clipTemplate, "a"), MakeAddon(files[0], noteTemplate, "n")}));
    ASSERT_NO_FATAL_FAILURE(Write(files[2], {MakeAddon(files[2], noteTemplate, "m")}));
    std::unique_ptr<CRecordingThread> thread = MakeThread(files);
    Run(*thread);
    EXPECT_EQ(thread->endResult, CVThreadAddObjects::eResultDone);
    // The middle object has no add-ons and is still sent, with an empty map; leaving it out would
    // shift the counts to 2 and 1.
    EXPECT_EQ(thread->addOnCounts, (std::vector<std::size_t>{2, 0, 1}));
}

// Failing to get a session must still produce the end message. Without it the receiver would go on
// waiting for a fill that is over.
TEST_F(VThreadAddObjectsTest, WithoutASessionTheFillEndsWithResultTwo)
{
    const std::vector<CUUID> files = AddFiles(2);
    // An id that names no connected server: no session can be borrowed.
    std::unique_ptr<CRecordingThread> thread = MakeThread(files, 200);
    Run(*thread);
    EXPECT_TRUE(thread->batches.empty());
    EXPECT_EQ(thread->endResult, CVThreadAddObjects::eResultNoSession);
}

TEST_F(VThreadAddObjectsTest, ConstructorRefusesNoWindowAndNoServer)
{
    KezDebug::GetRecordingErrorReportUi().Reset();
    const HWND window = reinterpret_cast<HWND>(1);
    EXPECT_THROW(CVThreadAddObjects(nullptr, nullptr, serverId, {}), std::invalid_argument);
    EXPECT_THROW(CVThreadAddObjects(window, nullptr, 0, {}), std::invalid_argument);
    // 255 is refused as a server id just like 0, while 7 below is accepted.
    EXPECT_THROW(CVThreadAddObjects(window, nullptr, 255, {}), std::invalid_argument);
    // Each refusal files an error report besides throwing, so three failed constructions leave
    // three reports.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 3u);
    // This thread is never started; it is built only to see that its name ends with the server id.
    CVThreadAddObjects thread(window, nullptr, 7, {});
    EXPECT_EQ(thread.GetName(), "AddObjectsToAAddOnsV-7");
}

// An entry that holds XML shows a file name as its value: title and extension joined by a dot, the
// extension alone when the title is empty, and nothing when the file parts are missing.
TEST_F(VThreadAddObjectsTest, XmlEntriesAreNamedFromTitleAndExtension)
{
    struct Case
    {
        const char* title;
        const char* extension;
        bool withFileParts;
        const char* name;
    };
    const std::vector<Case> cases{
        {"clip", "xml", true, "clip.xml"},
        {"", "xml", true, "xml"},
        {"clip", "xml", false, ""},
    };
    const std::set<CVQZTemplate> templates{clipTemplate};
    const CUUID object("90000000-0000-4000-8000000000000001");
    // In the clip template, sub-entry 1 holds the XML and sub-entry 0 the title.
    const CUUID clipEntry = clipTemplate.GetSubEntry(1)->GetID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQZAddon addon = MakeAddon(object, clipTemplate, "t", c.title, c.extension);
        // Takes the title and extension away from the XML entry while its XML stays, which the
        // check for "<clip/>" below confirms.
        if (!c.withFileParts)
            addon.GetAddonData().GetSubEntry(1)->RemoveAllSubEntries();
        AssignedAddOnMap converted;
        CVThreadAddObjects::ConvertAddons({addon}, templates, converted);
        ASSERT_EQ(converted.count(clipTemplate.GetID()), 1u);
        const CVAssignedAddOnEntry* entry = converted[clipTemplate.GetID()]->FindEntry(clipEntry);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetValue(), c.name);
        ASSERT_NE(entry->GetXML(), nullptr);
        EXPECT_EQ(*entry->GetXML(), "<clip/>");
        const CVAssignedAddOnEntry* title =
            converted[clipTemplate.GetID()]->FindEntry(clipTemplate.GetSubEntry(0)->GetID());
        ASSERT_NE(title, nullptr);
        // A null XML pointer tells a plain text entry from an XML entry, whose name appears in
        // GetValue instead.
        EXPECT_EQ(title->GetXML(), nullptr);
        EXPECT_EQ(title->GetValue(), "t");
    }
}

TEST_F(VThreadAddObjectsTest, AddOnsOfTemplatesNotGivenAreLeftOutWithoutABox)
{
    // The server keeps the add-ons of retired templates, and the console's templates may not be
    // loaded yet or may be older than the server's: the add-on is left out, the object listed.
    const CUUID object("90000000-0000-4000-8000000000000001");
    struct Case
    {
        const char* name;
        std::set<CVQZTemplate> templates;
        std::set<CUUID> kept;
    };
    const std::vector<Case> cases{
        {"none given", {}, {}},
        {"the other one", {clipTemplate}, {clipTemplate.GetID()}},
        {"both", {clipTemplate, noteTemplate}, {clipTemplate.GetID(), noteTemplate.GetID()}},
    };
    const std::vector<CUUID> files = AddFiles(2);
    ASSERT_NO_FATAL_FAILURE(
        Write(files[0], {MakeAddon(files[0], clipTemplate, "a"), MakeAddon(files[0], noteTemplate, "n")}));
    ASSERT_NO_FATAL_FAILURE(Write(files[1], {MakeAddon(files[1], noteTemplate, "m")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KezDebug::GetRecordingErrorReportUi().Reset();
        AssignedAddOnMap converted;
        // The note comes before the clip on purpose. When only the clip template is given, the
        // skipped add-on is met in one call with one that must still be converted.
        CVThreadAddObjects::ConvertAddons({MakeAddon(object, noteTemplate, "n"), MakeAddon(object, clipTemplate, "c")},
                                          c.templates, converted);
        std::set<CUUID> kept;
        for (const auto& [templateId, addOn] : converted)
            kept.insert(templateId);
        EXPECT_EQ(kept, c.kept);

        std::unique_ptr<CRecordingThread> thread = MakeThread(files, c.templates);
        Run(*thread);
        EXPECT_EQ(thread->endResult, CVThreadAddObjects::eResultDone);
        // This is 0 or 1, and it is also the expected count for the second file, which carries
        // only the note. With just the clip template given the counts are 1 and 0, with both they
        // are 2 and 1.
        const std::size_t withNote = c.kept.count(noteTemplate.GetID());
        EXPECT_EQ(thread->addOnCounts, (std::vector<std::size_t>{c.kept.size(), withNote}));
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    }
}

// Reads objects one at a time, without the thread, into one shared model, and then derives from it
// how widely each template is assigned.
TEST_F(VThreadAddObjectsTest, SingleObjectReadsMergeIntoTheViewsModel)
{
    const std::vector<CUUID> files = AddFiles(3);
    ASSERT_NO_FATAL_FAILURE(
        Write(files[0], {MakeAddon(files[0], clipTemplate, "a"), MakeAddon(files[0], noteTemplate, "n")}));
    ASSERT_NO_FATAL_FAILURE(Write(files[1], {MakeAddon(files[1], clipTemplate, "b")}));
    ASSERT_NO_FATAL_FAILURE(Write(files[2], {MakeAddon(files[2], clipTemplate, "c")}));
    const std::set<CVQZTemplate> templates = PublishedTemplates();
    // These two grow from call to call, while the session holder and the set of add-ons read are
    // new for each file.
    CVAssignedAddOns assigned;
    std::map<CUUID, std::set<CUUID>> objects;
    for (const CUUID& file : files) {
        CVAcquireExecuteSession acquirer;
        std::set<CVQZAddon> addons;
        EXPECT_EQ(
            CVThreadAddObjects::PrepareAddonAssignment(acquirer, serverId, addons, templates, assigned, file, objects),
            NVQZAddons::eErrorSuccess);
        EXPECT_EQ(acquirer.GetSession(), nullptr) << "the session goes back after the read";
    }
    EXPECT_EQ(objects[files[0]], (std::set<CUUID>{clipTemplate.GetID(), noteTemplate.GetID()}));
    EXPECT_EQ(objects[files[1]], std::set<CUUID>{clipTemplate.GetID()});
    const std::vector<CVAssignedAddOn*>* vector = nullptr;
    // The 3 is the total number of objects: three clip add-ons for three objects make "all", one
    // note makes "some".
    EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, 3, clipTemplate.GetID(), &vector),
              CVAssignedAddOnsInterface::eAssignedToAll);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->size(), 3u);
    EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, 3, noteTemplate.GetID(), nullptr),
              CVAssignedAddOnsInterface::eAssignedToSome);
    EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, 3, CUUID(), &vector),
              CVAssignedAddOnsInterface::eAssignedToNone);
    // The pointer still held the clip list from the call above, so this shows that it is reset
    // when nothing is assigned.
    EXPECT_EQ(vector, nullptr);

    // An object without add-ons is an object all the same.
    const std::vector<CUUID> bare = AddFiles(1, "bare");
    CVAcquireExecuteSession acquirer;
    std::set<CVQZAddon> addons;
    EXPECT_EQ(
        CVThreadAddObjects::PrepareAddonAssignment(acquirer, serverId, addons, templates, assigned, bare[0], objects),
        NVQZAddons::eErrorNotFound);
    // The read answers "not found", yet the object has been entered in the map, so that result is
    // not a failure to the caller.
    EXPECT_EQ(objects.size(), 4u);
    // Still three clip add-ons, but now for four objects, so "all" has become "some" without any
    // add-on being touched.
    EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, objects.size(), clipTemplate.GetID(), nullptr),
              CVAssignedAddOnsInterface::eAssignedToSome);
}

TEST_F(VThreadAddObjectsTest, WithoutASessionTheSingleReadAnswersNoSession)
{
    CVAcquireExecuteSession acquirer;
    std::set<CVQZAddon> addons;
    AssignedAddOnMap result;
    // No session can be had for the id 200. The read gives up with its own error code and leaves
    // the result map empty.
    EXPECT_EQ(CVThreadAddObjects::PrepareAddonAssignmentI(acquirer, 200, addons, {}, result, CUUID(), true, nullptr),
              NVQZAddons::eErrorServerNoSession);
    EXPECT_TRUE(result.empty());
}

} // namespace
