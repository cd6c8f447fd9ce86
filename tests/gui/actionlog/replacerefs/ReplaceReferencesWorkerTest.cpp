/*
 * Checks the reference-replacing worker in two layers: first the map value that carries pairs of
 * original and replacement, then the worker itself with a real action log window and a server
 * engine. In the second layer the wizard is a factory that records its arguments in `wizard` and
 * returns at once. A typical test calls Open, plays the user's part with EndWizard, starts
 * processing with Run, and then compares cell texts, the references on the server and the messages
 * sent to the notify window. The starting message is counted in the window target's handler, while
 * the finished and replaced messages are looked up among its pending ones. Server ids, rows and
 * UUIDs come from objects created in the test, so expected texts that depend on UUID order are
 * worked out at run time.
 */
#include "base/abstractdata/ADRowFilesReplacementMap.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ActionLogWorkerReplaceReferencesRowFiles.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/explore/list/ExploreView.h"
#include "support/RecordingWindowTarget.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace kez::actionlog::test {
namespace {

using Worker = CActionLogWorkerReplaceReferencesRowFiles;
using kez::ui::test::RunLoopUntil;
using Traits = KezAD::ADValueTraits<CRowFilesReplacementMap>;

// ---- The replacement value ----

CUUID Uuid(unsigned char last)
{
    // All other bytes are zero, so two of these UUIDs can differ in this one byte alone. The tests
    // rely on that to read the argument as the sort position: 4 comes before 9.
    GUID guid{};
    guid.Data4[7] = last;
    return CUUID(guid);
}

// The row belongs to server id 0, and the texts expected for it show the type as a bracketed
// number such as <49>. Rows built by the fixture's Row carry the real server id and are compared
// with TypeName instead.
CRowFiles FileRow(unsigned char uuid, const std::wstring& name, unsigned short type = 48)
{
    return CRowFiles(0, Uuid(uuid), name, type, 10, false);
}

// A repeated original keeps its place and takes the later replacement. The order of the list has
// no influence on the order of the map.
CRowFilesReplacementMap MapOf(std::initializer_list<std::pair<CRowFiles, CRowFiles>> pairs)
{
    CRowFilesReplacementMap map;
    for (const auto& [original, replacement] : pairs)
        map.insert_or_assign(original, replacement);
    return map;
}

// GetText and Write are held to the same expected text, so the cell text and the streamed text
// cannot drift apart unnoticed.
TEST(ReplaceReferencesWorkerValueTest, TheTextListsThePairsInTheOrderOfTheOriginalsUuids)
{
    struct Case
    {
        const char* what;
        CRowFilesReplacementMap map;
        std::wstring text;
    };
    const Case cases[] = {
        {"no pair", {}, L""},
        {"one pair", MapOf({{FileRow(1, L"a.png", 49), FileRow(2, L"b.png", 49)}}), L"<49> a.png -> b.png"},
        // Inserted against their order: the map orders by UUID, not by name or insertion.
        {"two pairs",
         MapOf({{FileRow(9, L"a.scn"), FileRow(3, L"x.scn")}, {FileRow(4, L"z.png", 49), FileRow(5, L"y.png", 49)}}),
         L"<49> z.png -> y.png; <48> a.scn -> x.scn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AD<CRowFilesReplacementMap> value(c.map);
        std::wstring text;
        EXPECT_EQ(value.GetText(text), c.text);
        std::wostringstream written;
        value.Write(written);
        EXPECT_EQ(written.str(), c.text);
    }
    // Filled beforehand so that a GetText which merely handed back the caller's string would not
    // pass as empty.
    std::wstring text = L"untouched";
    EXPECT_EQ(AD<CRowFilesReplacementMap>().GetText(text), L"");
    // A default value holds no map at all, which differs from a value holding an empty map: code
    // that calls Get has to expect null here.
    EXPECT_EQ(AD<CRowFilesReplacementMap>().Get(), nullptr);
}

// Each case is asked in both directions, which catches a comparison that is right one way round
// but not symmetric or not antisymmetric.
TEST(ReplaceReferencesWorkerValueTest, OrderAndEqualityGoByTheRowsUuidsPairAfterPair)
{
    const CRowFiles a = FileRow(1, L"a");
    const CRowFiles b = FileRow(2, L"b");
    const CRowFiles c = FileRow(3, L"c");
    struct Case
    {
        const char* what;
        CRowFilesReplacementMap left, right;
        // Expected for left against right; exactly one of the three is true in each case.
        bool less, greater, equal;
    };
    // With a, b, c as 1, 2, 3, the case decided by the second pair compares 1->2, 2->1 with 1->2,
    // 2->3: the first pairs tie, the second originals tie, and replacement 1 before 3 makes the
    // left side less. In the prefix case the common pair ties and the shorter map comes first. The
    // first case differs in names alone and must count as equal.
    const Case cases[] = {
        {"the same pairs under other names", MapOf({{a, b}}), MapOf({{FileRow(1, L"A"), FileRow(2, L"B")}}), false,
         false, true},
        {"a smaller original first", MapOf({{a, c}}), MapOf({{b, a}}), true, false, false},
        {"the same original, a smaller replacement", MapOf({{a, b}}), MapOf({{a, c}}), true, false, false},
        {"a proper prefix first", MapOf({{a, b}}), MapOf({{a, b}, {b, c}}), true, false, false},
        {"the second pair decides", MapOf({{a, b}, {b, a}}), MapOf({{a, b}, {b, c}}), true, false, false},
        {"empty before any pair", {}, MapOf({{a, b}}), true, false, false},
        {"both empty", {}, {}, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const AD<CRowFilesReplacementMap> left(k.left);
        const AD<CRowFilesReplacementMap> right(k.right);
        EXPECT_EQ(left.IsLess(right), k.less);
        // There is no separate greater-than here; it is the same question with the sides swapped.
        EXPECT_EQ(right.IsLess(left), k.greater);
        EXPECT_EQ(left.IsEqual(right), k.equal);
        EXPECT_EQ(right.IsEqual(left), k.equal);
    }
    // A null value reads as an empty map; a value of another type counts as larger.
    EXPECT_TRUE(AD<CRowFilesReplacementMap>().IsEqual(AD<CRowFilesReplacementMap>(CRowFilesReplacementMap())));
    EXPECT_TRUE(AD<CRowFilesReplacementMap>(MapOf({{a, b}})).IsLess(AD<int>(0)));
    EXPECT_FALSE(AD<CRowFilesReplacementMap>(MapOf({{a, b}})).IsEqual(AD<int>(0)));
}

// Separates identity from equality: IsSameValue asks whether two values refer to one map object,
// IsEqual whether their pairs match.
TEST(ReplaceReferencesWorkerValueTest, OnlyAReferenceToTheSameMapIsTheSameValueAndReadingChangesNothing)
{
    const CRowFilesReplacementMap map = MapOf({{FileRow(1, L"a"), FileRow(2, L"b")}});
    AD<CRowFilesReplacementMap> owned(map);
    // Wraps the pointer that `owned` hands out, so it depends on that map staying alive; declared
    // after `owned`, it is destroyed before it.
    const ADp<CRowFilesReplacementMap> same(owned.Get());
    const AD<CRowFilesReplacementMap> copy(map);
    EXPECT_TRUE(same.IsSameValue(owned));
    EXPECT_FALSE(copy.IsSameValue(owned));
    EXPECT_TRUE(copy.IsEqual(same));

    // The stream has the shape of the written text, but that text carries types and names without
    // UUIDs, so the rows could not be rebuilt from it. Read has to leave the pair 1->2 as it was.
    std::wistringstream stream(L"<48> x -> y");
    owned.Read(stream);
    ASSERT_NE(owned.Get(), nullptr);
    EXPECT_TRUE(owned.IsEqual(copy));
}

// ---- The worker on a server ----

// The wizard as the worker relies on it: it takes the prepared items and the map and, when
// the case says so, fills the map and posts the completion message to its owner.
struct SWizardCall
{
    // Where the wizard has to post its completion, together with the message to use; EndWizard
    // sends both back unchanged.
    HWND window = nullptr;
    UINT message = 0;
    std::wstring name;
    std::uint16_t serverId = 0;
    // Points to the worker's own list, not to a copy, so deleting rows and clearing it changes
    // what the worker finds when the wizard ends. The list owns its rows.
    std::vector<CRow*>* items = nullptr;
    // Pairs written through this pointer before the completion message are what the new entries
    // receive.
    CRowFilesReplacementMap* replacements = nullptr;
    // Counted at the moment of the call, because the list behind `items` can be changed or emptied
    // afterwards.
    std::size_t itemsGiven = 0;
    // The starting message had reached the notify window before the wizard was made.
    bool startingSeen = false;
};

// Runs the worker with a recording wizard factory and a recording notify window. Between Open and
// EndWizard the preparation is pending: the window is hidden, and `wizard` points into the
// worker's data.
class ReplaceReferencesWorkerTest : public ServerWorkerFixture
{
protected:
    static constexpr std::uint16_t kTypeImage = 49;

    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerReplaceReferencesRowFiles"};
        // Counting in the handler shows that the message was already handled when the factory ran;
        // a message still waiting in the queue would leave the count at 0.
        target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == Worker::m_stcuiMessageIdModelessPreparationStarting)
                ++starting;
            return 0;
        });
        notify = kez::win::CreateWindowHandle(target);
        // The factory is static state of the worker and outlives a single test, so the old one is
        // kept for TearDown.
        previousFactory = Worker::SetWizardFactory([this](CDlgActionLog& window, UINT message, const std::wstring& name,
                                                          std::uint16_t server, std::vector<CRow*>* items,
                                                          CRowFilesReplacementMap* replacements) {
            // Overwrites any earlier call, so a second preparation replaces the first one's
            // record. The call is recorded even when the answer is false, which lets a test tell a
            // wizard that could not be made from one that was not requested.
            wizard = SWizardCall{window.GetSafeHwnd(), message,       name,        server, items,
                                 replacements,         items->size(), starting > 0};
            return makeWizard;
        });
    }
    void TearDown() override
    {
        // The factory goes first because its lambda captures this fixture. The notify window is
        // then taken out of the action logs before its handle is destroyed, and the base fixture
        // is torn down last, in reverse of SetUp.
        Worker::SetWizardFactory(previousFactory);
        CDlgActionLog::RemoveNotifyWindow(notify);
        target->DeliverAll();
        kez::win::DestroyWindowHandle(notify);
        ServerWorkerFixture::TearDown();
    }

    // Adds the file through the engine as admin, past the worker under test. On failure the test
    // is marked as failed and an empty UUID may be returned, so later steps can fail as a
    // consequence.
    CUUID AddFileOfType(const std::string& name, std::uint16_t type)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = 10;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }
    void SetReferences(const CUUID& file, const std::vector<CUUID>& references)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->SetReferences(admin, file, references, error)) << error.GetText();
    }
    // Reads the references from the engine rather than from the window, so it shows what really
    // changed on the server. The result is sorted; compare it with Sorted(...) because the order
    // of enumeration is not part of the expectation.
    std::vector<CUUID> ReferencesOf(const CUUID& file)
    {
        std::vector<CUUID> found;
        int count = 0;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->EnumReferences(
            admin, file,
            [&](const kez::engine::ObjectRecord& record) {
                found.push_back(record.uuid);
                return true;
            },
            count, error))
            << error.GetText();
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::vector<CUUID> Sorted(std::vector<CUUID> uuids)
    {
        std::sort(uuids.begin(), uuids.end());
        return uuids;
    }

    // The recording factory returns at once, so the entries do not exist yet on return: call
    // EndWizard before looking at them. The result may be unusable when the preparation fails
    // early, so those cases do not check it.
    CDlgActionLog* Open(const std::vector<CRow*>& rows)
    {
        return Worker::OpenActionLog(serverId, rows, nullptr, false, notify);
    }
    // Ends the wizard of the last preparation as its Finish (with the pairs entered) or its
    // Cancel does, and waits until the window has handled it.
    void EndWizard(bool finish, const std::vector<std::pair<CUUID, CUUID>>& pairs = {})
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // statement.
        ASSERT_TRUE(wizard.has_value());
        for (const auto& [original, replacement] : pairs)
            wizard->replacements->insert_or_assign(Row(original), Row(replacement));
        const HWND window = wizard->window;
        // Here wParam 1 means finished and 0 cancelled. The finished message that the notify
        // window gets afterwards counts the other way: 0 for success, 1 for a failed preparation.
        ASSERT_TRUE(::PostMessageW(window, wizard->message, finish ? 1 : 0, 0));
        // Cleared before the loop runs, because the worker empties the list and the map behind
        // these pointers when it handles the message. It also lets has_value() mean "asked for and
        // not yet ended".
        wizard.reset();
        // Taking the count after the post is still early enough: the posted message waits in the
        // queue and is handled once RunLoopUntil pumps it.
        const std::size_t before = FinishedMessages().size();
        ASSERT_TRUE(RunLoopUntil([&] { return FinishedMessages().size() > before; }));
    }
    // The file row of an object made here, with its name and type as the server has them.
    CRowFiles Row(const CUUID& uuid)
    {
        // Asks the server, so the object must exist already; name and type then match what the
        // worker's texts show.
        const kez::engine::ObjectRecord object = Object(uuid);
        return CRowFiles(serverId, uuid, kez::utils::FromUtf8(object.name), object.type, 10, false);
    }
    // Looks at the pending messages without removing them, so those from earlier steps still
    // count. Tests that run several steps compare with a number taken beforehand.
    std::vector<MSG> Posted(UINT message) const
    {
        std::vector<MSG> found;
        for (const MSG& msg : target->Pending())
            if (msg.message == message)
                found.push_back(msg);
        return found;
    }
    std::vector<MSG> FinishedMessages() const { return Posted(Worker::m_stcuiMessageIdModelessPreparationFinished); }
    // Hidden windows count as well, so this also sees a window whose wizard is still running.
    static std::size_t OpenWindows()
    {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType("CActionLogWorkerReplaceReferencesRowFiles", windows);
    }
    std::wstring TypeName(std::uint16_t type) const { return CVQZServersData::GetTypeName(serverId, type); }

    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    HWND notify = nullptr;
    // Adds up over the whole test; loops set it back to 0 before they open a window.
    int starting = 0;
    // The factory's answer; false plays a wizard that could not be created.
    bool makeWizard = true;
    // The last wizard asked for and not yet ended; empty otherwise.
    std::optional<SWizardCall> wizard;
    Worker::FCreateWizard previousFactory;
};

TEST_F(ReplaceReferencesWorkerTest, TheWindowIsTheOperationsOwnAndOffersItsReplacementsColumn)
{
    const SActionLogParams params = Worker::MakeParams(serverId);
    EXPECT_EQ(params.m_strProgressCaption, L"Replace references...");
    EXPECT_EQ(params.m_strTitle,
              L"Replace references... (on server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"')");
    EXPECT_EQ(params.m_strActionButtonText, L"&Replace");
    EXPECT_EQ(params.m_uiIconId, 342u);
    EXPECT_TRUE(params.m_bCreateHidden && params.m_bShowWhenFilled && params.m_bAcceptDrops && params.m_bReuse);
    EXPECT_FALSE(params.m_bWriteLogFile || params.m_bStartImmediately || params.m_bCloseIfNoProblems);

    // The folders-and-files list answers the two preparation messages.
    EXPECT_EQ(Worker::m_stcuiMessageIdModelessPreparationStarting,
              CVExploreView::m_stcuiMessageReplaceReferencesStarting);
    EXPECT_EQ(Worker::m_stcuiMessageIdModelessPreparationFinished,
              CVExploreView::m_stcuiMessageReplaceReferencesFinished);
    // Registering the same string gives the same message id throughout the Windows session, so
    // this compares the registered name without a fixed number.
    EXPECT_EQ(Worker::m_stcuiMessageIdReferencesReplaced,
              ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerReplaceReferencesRowFilesReferencesReplaced"));

    const Worker worker(serverId);
    EXPECT_EQ(worker.GetWorkerName(), L"ReplaceReferencesInFiles");
    // The separators on both sides make sure that the name stands as a whole folder, not as part
    // of a longer one.
    EXPECT_NE(worker.GetLogSubFolder().find(L"\\ReplaceReferencesInFiles\\"), std::wstring::npos);
    EXPECT_NE(worker.GetFileNamePart().find(L"_ReplaceReferencesInFiles_"), std::wstring::npos);

    CVListCtrl::ColumnDefinitions columns;
    Worker(serverId).DefineColumns(columns);
    std::vector<std::int32_t> ids;
    for (const auto& [id, column] : columns)
        ids.push_back(id);
    // The order matters as well as the set: the code below takes the last column, 4711, as the
    // replacements column.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 1, 4711}));
    const SVListCtrlColumn& replacements = columns.back().second;
    EXPECT_EQ(replacements.m_strName, L"Replacements");
    EXPECT_EQ(replacements.m_uiWidth, 100u);
    EXPECT_EQ(replacements.m_uiAlignment, SVListCtrlColumn::kAlignLeft);
}

TEST_F(ReplaceReferencesWorkerTest, TheWizardGetsTheEntriesAndTheEntriesGetCopiesOfItsMap)
{
    const CUUID scene = AddFile("hall.scn");
    const CUUID other = AddFile("tower.scn");
    const CUUID oak = AddFileOfType("oak.png", kTypeImage);
    const CUUID pine = AddFileOfType("pine.png", kTypeImage);
    const CUUID stone = AddFileOfType("stone.png", kTypeImage);
    const CUUID marble = AddFileOfType("marble.png", kTypeImage);
    struct Case
    {
        const char* what;
        std::vector<CUUID> files;
        std::wstring name; // what the wizard is given
    };
    // A name is passed for a single file; with two files there is no one name to show, so it must
    // be empty.
    const Case cases[] = {
        {"one file", {scene}, L"hall.scn"},
        {"two files", {scene, other}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test keeps ownership of the rows it passes in; the worker has to make its own
        // copies.
        std::vector<std::unique_ptr<CRowFiles>> owned;
        std::vector<CRow*> rows;
        for (const CUUID& uuid : c.files) {
            owned.push_back(std::make_unique<CRowFiles>(Row(uuid)));
            rows.push_back(owned.back().get());
        }
        starting = 0;
        CDlgActionLog* window = Open(rows);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wizard.has_value());
        EXPECT_EQ(wizard->window, window->GetSafeHwnd());
        EXPECT_EQ(wizard->message, CDlgActionLog::GetMessageIdModelessPreparationFinished());
        EXPECT_EQ(wizard->name, c.name);
        EXPECT_EQ(wizard->serverId, serverId);
        EXPECT_TRUE(wizard->startingSeen);
        EXPECT_EQ(starting, 1);
        ASSERT_EQ(wizard->itemsGiven, c.files.size());
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const auto* item = dynamic_cast<const CRowFiles*>((*wizard->items)[i]);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetUUID(), c.files[i]);
            // The entries are the worker's own rows, not the caller's.
            EXPECT_NE(item, rows[i]);
        }
        EXPECT_TRUE(wizard->replacements->empty());
        // While the wizard runs, the window stays hidden, empty and open.
        EXPECT_FALSE(window->IsWindowVisible());
        EXPECT_EQ(window->GetEntryCount(), 0u);
        // A close request during the wizard must be ignored. If the window went away, the wizard
        // would be left with pointers to a list and a map that no longer exist.
        window->OnClose();
        ASSERT_EQ(OpenWindows(), 1u);

        auto* worker = dynamic_cast<Worker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        EndWizard(true, {{stone, marble}, {oak, pine}});
        ASSERT_EQ(window->GetEntryCount(), c.files.size());
        // Both are handed on to the entries and must be empty again, so that a later preparation
        // does not start with old files or pairs.
        EXPECT_TRUE(worker->GetPreparedItems().empty());
        EXPECT_TRUE(worker->GetReplacements().empty());
        EXPECT_EQ(FinishedMessages().back().wParam, 0u);
        const std::wstring image = TypeName(kTypeImage);
        // The server gives out the UUIDs, so which pair comes first is not known in advance. The
        // expected text is built in the order that the row key gives.
        const bool oakFirst = Row(oak).IsLessInKey(Row(stone), CRowFilesPrimaryKey::GetKey());
        const std::wstring oakText = image + L" oak.png -> pine.png";
        const std::wstring stoneText = image + L" stone.png -> marble.png";
        const std::wstring expected = oakFirst ? oakText + L"; " + stoneText : stoneText + L"; " + oakText;
        const AD<CRowFilesReplacementMap>* first = nullptr;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(CellText(*window, i, Worker::kColReplacements), expected);
            const auto* value = KezAD::ADCast<CRowFilesReplacementMap>(
                window->GetEntryAt(i)->GetItem()->FindValue(Worker::kColReplacements));
            ASSERT_NE(value, nullptr);
            ASSERT_NE(value->Get(), nullptr);
            EXPECT_EQ(value->Get()->size(), 2u);
            if (first) {
                // Equal texts would also result from one shared map. Each entry needs its own, so
                // that its map does not depend on another entry's lifetime.
                EXPECT_FALSE(value->IsSameValue(*first));
            }
            first = value;
        }
        // The next case expects exactly one open window, so this one has to be gone first.
        window->DestroyWindow();
        target->DeliverAll();
    }
}

// Runs through the ways a preparation can end with nothing to do. All share one outcome: the
// window closes itself and the notify window gets one finished message with wParam 1.
TEST_F(ReplaceReferencesWorkerTest, APreparationThatEndsWithoutEntriesClosesTheHiddenWindow)
{
    const CUUID scene = AddFile("hall.scn");
    const CUUID oak = AddFileOfType("oak.png", kTypeImage);
    const CRowFiles file = Row(scene);
    CRow notAFile;
    enum class EEnd
    {
        eNoWizard,           // the wizard never opens
        eCancel,             // the user cancels it
        eFinishWithoutPairs, // it finishes with an empty map
        eFinishWithoutFiles, // it dropped every file it could not work on, then finishes
    };
    struct Case
    {
        const char* what;
        std::vector<const CRow*> rows;
        bool makeWizard;
        EEnd end;
        int startingSent; // the notify window heard that the wizard is coming
        bool asked;       // the wizard was asked for and not ended
    };
    // The last two cases both end without a wizard but at different points. With a failing factory
    // the starting message has gone out and the call is on record, giving 1 and true. With a plain
    // CRow in the selection the request stops earlier, giving 0 and false, even though the other
    // row is a valid file.
    const Case cases[] = {
        {"the wizard is cancelled", {&file}, true, EEnd::eCancel, 1, false},
        {"the wizard finishes without pairs", {&file}, true, EEnd::eFinishWithoutPairs, 1, false},
        {"the wizard finishes without files", {&file}, true, EEnd::eFinishWithoutFiles, 1, false},
        {"the wizard cannot be made", {&file}, false, EEnd::eNoWizard, 1, true},
        {"a row that is no file row", {&file, &notAFile}, true, EEnd::eNoWizard, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        starting = 0;
        makeWizard = c.makeWizard;
        // The case whose wizard cannot be made leaves its call on record; without this reset the
        // case after it would see a wizard that it did not ask for.
        wizard.reset();
        std::vector<CRow*> rows;
        for (const CRow* row : c.rows)
            rows.push_back(const_cast<CRow*>(row));
        const std::size_t before = FinishedMessages().size();
        CDlgActionLog* window = Open(rows);
        // Without a wizard the window may be closed already, so its pointer is neither checked nor
        // used.
        if (c.end != EEnd::eNoWizard) {
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(wizard.has_value());
            if (c.end == EEnd::eFinishWithoutFiles) {
                // The list owns these rows, so whoever removes one must also delete it. The pair
                // entered afterwards makes the missing files the sole reason for the failure.
                for (CRow* item : *wizard->items)
                    delete item;
                wizard->items->clear();
            }
            if (c.end == EEnd::eCancel)
                EndWizard(false);
            else if (c.end == EEnd::eFinishWithoutPairs)
                EndWizard(true);
            else
                EndWizard(true, {{scene, oak}});
        }
        EXPECT_EQ(wizard.has_value(), c.asked);
        // The loop has to run before the window is gone, even in the cases that fail inside Open.
        ASSERT_TRUE(RunLoopUntil([&] { return OpenWindows() == 0; }));
        EXPECT_EQ(starting, c.startingSent);
        // The notify window hears that the preparation failed.
        const std::vector<MSG> finished = FinishedMessages();
        ASSERT_EQ(finished.size(), before + 1);
        EXPECT_EQ(finished.back().wParam, 1u);
    }
}

TEST_F(ReplaceReferencesWorkerTest, TheWizardSheetOverFilesWithoutReferencesEndsThePreparationAtOnce)
{
    // With an empty factory the worker uses its real wizard sheet. The two images have no
    // references, so the sheet has nothing to offer, reports that in a message box and ends the
    // preparation without user input.
    Worker::SetWizardFactory({});
    CRowFiles image = Row(AddFileOfType("oak.png", kTypeImage));
    CRowFiles other = Row(AddFileOfType("pine.png", kTypeImage));
    CDlgActionLog* window = Open({&image, &other});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return OpenWindows() == 0; }));
    EXPECT_EQ(starting, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry!\nYour selection does not contain any valid objects where references could be replaced!");
    const std::vector<MSG> finished = FinishedMessages();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.back().wParam, 1u);
}

// Two rounds in one window use the same original, oak, with different replacements. A map shared
// between the rounds would show up as the wrong text in one of the two cells.
TEST_F(ReplaceReferencesWorkerTest, FilesAddedLaterGoThroughTheWizardAgainWithAMapOfTheirOwn)
{
    const CUUID hall = AddFile("hall.scn");
    const CUUID tower = AddFile("tower.scn");
    const CUUID oak = AddFileOfType("oak.png", kTypeImage);
    const CUUID pine = AddFileOfType("pine.png", kTypeImage);
    const CUUID stone = AddFileOfType("stone.png", kTypeImage);
    CRowFiles hallRow = Row(hall);
    CRowFiles towerRow = Row(tower);
    CDlgActionLog* window = Open({&hallRow});
    ASSERT_NE(window, nullptr);
    auto* worker = dynamic_cast<Worker*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    // Nothing is taken while the wizard runs.
    EXPECT_FALSE(worker->CanAddItems());
    // Refused while the first wizard is open, because that wizard is still working on the prepared
    // list that a new file would join.
    EXPECT_NE(worker->AddToActionLog({&towerRow}), CActionLogWorkerBase::eAdded);
    EndWizard(true, {{oak, pine}});
    ASSERT_EQ(window->GetEntryCount(), 1u);

    EXPECT_TRUE(worker->CanAddItems());
    EXPECT_EQ(worker->AddToActionLog({&towerRow}), CActionLogWorkerBase::eAdded);
    ASSERT_TRUE(wizard.has_value());
    EXPECT_EQ(wizard->itemsGiven, 1u);
    EXPECT_EQ(wizard->name, L"tower.scn");
    // The pair oak -> pine from the first round must not be offered again.
    EXPECT_TRUE(wizard->replacements->empty());
    EndWizard(true, {{oak, stone}});
    ASSERT_EQ(window->GetEntryCount(), 2u);
    const std::wstring image = TypeName(kTypeImage);
    EXPECT_EQ(CellText(*window, 0, Worker::kColReplacements), image + L" oak.png -> pine.png");
    EXPECT_EQ(CellText(*window, 1, Worker::kColReplacements), image + L" oak.png -> stone.png");
}

// For each set of pairs, checks the entry's summary, its reasons, its status, the references left
// on the server and the messages posted. A refused pair does not stop the pairs after it, nor the
// entries after it.
TEST_F(ReplaceReferencesWorkerTest, EachEntryTellsWhichOfItsReplacementsTheServerRefused)
{
    const std::wstring image = TypeName(kTypeImage);
    struct Case
    {
        const char* what;
        // Indexes into the images: the scene references 0, 1 and 2, no other.
        std::vector<std::pair<int, int>> pairs;
        std::wstring info;
        std::wstring errorCode; // with "%0".."%4" for the images' names
        // Whether the scene's entry reports a change; one successful pair is enough, even if
        // others fail.
        bool posted;
        std::vector<int> references; // afterwards
    };
    // In "one of three" the scene starts with 0, 1, 2. Pairs 0->3 and 1->4 go through, 5 is not
    // referenced, so 2, 3, 4 remain and the message is still posted. With several pairs a reason
    // is prefixed with its pair; with a single pair it stands alone. "none of three" leaves its
    // reasons empty because their order depends on the UUIDs.
    const Case cases[] = {
        {"one pair", {{0, 3}}, L"The reference has been replaced successfully!", L"", true, {1, 2, 3}},
        {"every pair", {{0, 3}, {1, 4}}, L"The references have been replaced successfully!", L"", true, {2, 3, 4}},
        {"the replacement is the original",
         {{0, 0}},
         L"The reference could not be replaced!",
         L"Replacement is same as original!",
         false,
         {0, 1, 2}},
        {"the replacement is referenced already",
         {{0, 1}},
         L"The reference could not be replaced!",
         L"%1 already exists!",
         false,
         {0, 1, 2}},
        {"one of three is not referenced",
         {{0, 3}, {1, 4}, {5, 6}},
         L"1 of 3 references could not be replaced!",
         L"%T %5 -> %6: %5 does not exist!",
         true,
         {2, 3, 4}},
        {"none of three", {{3, 5}, {4, 6}, {2, 2}}, L"3 of 3 references could not be replaced!", L"", false, {0, 1, 2}},
    };
    const char* names[] = {"oak.png", "pine.png", "stone.png", "marble.png", "slate.png", "granite.png", "clay.png"};
    std::vector<CUUID> images;
    for (const char* name : names)
        images.push_back(AddFileOfType(name, kTypeImage));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of earlier cases stay on the server, so the case's text keeps the names apart.
        const CUUID scene = AddFile(std::string("scene ") + c.what);
        // A second file after it shows that the run goes on past a failed entry.
        const CUUID next = AddFile(std::string("next ") + c.what);
        SetReferences(scene, {images[0], images[1], images[2]});
        SetReferences(next, {images[0]});
        CRowFiles sceneRow = Row(scene);
        CRowFiles nextRow = Row(next);
        CDlgActionLog* window = Open({&sceneRow, &nextRow});
        ASSERT_NE(window, nullptr);
        std::vector<std::pair<CUUID, CUUID>> pairs;
        for (const auto& [original, replacement] : c.pairs)
            pairs.emplace_back(images[static_cast<std::size_t>(original)],
                               images[static_cast<std::size_t>(replacement)]);
        EndWizard(true, pairs);
        ASSERT_EQ(window->GetEntryCount(), 2u);
        const std::size_t before = Posted(Worker::m_stcuiMessageIdReferencesReplaced).size();
        ASSERT_TRUE(Run(*window));

        EXPECT_EQ(Info(*window, 0), c.info);
        std::wstring errorCode = c.errorCode;
        // Matches the "none of three" case alone: the other case with three pairs does post.
        if (c.pairs.size() == 3 && !c.posted) {
            // Every pair failed: one part per pair in map order.
            CRowFilesReplacementMap map;
            for (const auto& [original, replacement] : pairs)
                map.insert_or_assign(Row(original), Row(replacement));
            // Walking a map built from the same rows gives the reasons in the order the worker
            // shows them.
            for (const auto& [original, replacement] : map) {
                if (!errorCode.empty())
                    errorCode += L"; ";
                const std::wstring name = original.GetName().GetText();
                errorCode += Traits::GetPairText(original, replacement) + L": " +
                             (original.GetUUID() == replacement.GetUUID() ? L"Replacement is same as original!"
                                                                          : name + L" does not exist!");
            }
        }
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const std::wstring name = kez::utils::FromUtf8(names[i]);
            // Repeats because a name can occur twice, as %5 does. Replacing two characters is
            // enough for the one-digit indexes 0 to 6, and the search ends because no file name
            // contains a percent sign.
            for (std::size_t at; (at = errorCode.find(L"%" + std::to_wstring(i))) != std::wstring::npos;)
                errorCode.replace(at, 2, name);
        }
        if (const std::size_t at = errorCode.find(L"%T"); at != std::wstring::npos)
            errorCode.replace(at, 2, image);
        EXPECT_EQ(ErrorCode(*window, 0), errorCode);
        // A partly successful entry counts as failed, so it stays open to a retry, although it has
        // changed references and posted its message.
        EXPECT_EQ(window->GetEntryAt(0)->GetStatus(),
                  c.errorCode.empty() && c.posted ? CDlgActionLog::eSucceeded : CDlgActionLog::eFailed);
        std::vector<CUUID> references;
        for (int index : c.references)
            references.push_back(images[static_cast<std::size_t>(index)]);
        EXPECT_EQ(ReferencesOf(scene), Sorted(references));
        // The second entry was processed; it references only the first image, so it posts
        // when a pair replaces that.
        EXPECT_NE(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eNotProcessed);
        // The result for the second file can differ from the scene's. With 0->1 the scene refuses,
        // since it references 1 already, but the second file references 0 alone and accepts: 0 + 1
        // gives one message.
        const bool nextPosts = std::any_of(c.pairs.begin(), c.pairs.end(),
                                           [](const auto& pair) { return pair.first == 0 && pair.second != 0; });
        EXPECT_EQ(Posted(Worker::m_stcuiMessageIdReferencesReplaced).size() - before,
                  static_cast<std::size_t>(c.posted) + static_cast<std::size_t>(nextPosts));
        window->DestroyWindow();
        target->DeliverAll();
    }
}

// Uses a refusal that has no wording of its own in the worker: a lock held by another user. The
// cell must then show the library's text.
TEST_F(ReplaceReferencesWorkerTest, AnyOtherRefusalShowsTheLibrarysTextAndCodes)
{
    ASSERT_TRUE(AddJane());
    const CUUID scene = AddFile("held.scn");
    const CUUID oak = AddFileOfType("oak.png", kTypeImage);
    const CUUID pine = AddFileOfType("pine.png", kTypeImage);
    SetReferences(scene, {oak});
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetHold(jane, scene, kez::engine::IServerEngine::EHold::lock, true, error)) << error.GetText();
    // What the library says to the same request on the console's own session.
    ASSERT_FALSE(connection->ReplaceReference(scene, pine, oak));
    // The request above takes the replacement before the original. It failed, so the references
    // are unchanged and the worker meets the same situation with the same error.
    const std::wstring expected = CKezDbServerBase::GetErrorString(connection->GetLastErrorDetail(), true, false);
    // Makes sure that the expected text really contains an error code, so the comparison below
    // cannot succeed on two empty strings.
    EXPECT_NE(expected.find(L" - Error code = "), std::wstring::npos);

    CRowFiles row = Row(scene);
    CDlgActionLog* window = Open({&row});
    ASSERT_NE(window, nullptr);
    EndWizard(true, {{oak, pine}});
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"The reference could not be replaced!");
    EXPECT_EQ(ErrorCode(*window, 0), expected);
    EXPECT_TRUE(Posted(Worker::m_stcuiMessageIdReferencesReplaced).empty());
    EXPECT_EQ(ReferencesOf(scene), Sorted({oak}));
}

// A retry sends all pairs again, including those that went through before. First oak -> pine
// succeeds and stone -> slate fails; after the references are changed to pine and stone the
// results swap, and the old reason must be gone from the cell.
TEST_F(ReplaceReferencesWorkerTest, ARetriedEntryReplaysItsPairsAndShowsOnlyItsNewReasons)
{
    const CUUID scene = AddFile("hall.scn");
    const CUUID oak = AddFileOfType("oak.png", kTypeImage);
    const CUUID pine = AddFileOfType("pine.png", kTypeImage);
    const CUUID stone = AddFileOfType("stone.png", kTypeImage);
    const CUUID slate = AddFileOfType("slate.png", kTypeImage);
    SetReferences(scene, {oak});
    CRowFiles row = Row(scene);
    CDlgActionLog* window = Open({&row});
    ASSERT_NE(window, nullptr);
    EndWizard(true, {{oak, pine}, {stone, slate}});
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"1 of 2 references could not be replaced!");
    const std::wstring reason = TypeName(kTypeImage) + L" stone.png -> slate.png: stone.png does not exist!";
    EXPECT_EQ(ErrorCode(*window, 0), reason);

    // The first pair went through already: now it is the one that fails.
    SetReferences(scene, {pine, stone});
    // Oak is no longer referenced either, yet the reason names pine: a replacement that is already
    // present is what gets reported here.
    window->PostCommand(CDlgActionLog::kCommandRetryFailed);
    const std::wstring again = TypeName(kTypeImage) + L" oak.png -> pine.png: pine.png already exists!";
    // Both runs end with the same summary, so the new reason is what tells them apart. The other
    // two conditions wait until the run is really over, not just until the cell has changed.
    ASSERT_TRUE(RunLoopUntil([&] {
        return ErrorCode(*window, 0) == again && !window->IsRunning() && window->GetCancelButton().IsWindowEnabled();
    })) << ErrorCode(*window, 0);
    EXPECT_EQ(Info(*window, 0), L"1 of 2 references could not be replaced!");
    EXPECT_EQ(ReferencesOf(scene), Sorted({pine, slate}));
}

// Unlike a pair that the server refuses, an entry without a map stops the run: the first entry is
// done, the second fails and the third is not touched.
TEST_F(ReplaceReferencesWorkerTest, AnEntryWithoutItsReplacementsEndsTheRun)
{
    const CUUID oak = AddFileOfType("oak.png", kTypeImage);
    const CUUID pine = AddFileOfType("pine.png", kTypeImage);
    const CUUID first = AddFile("first.scn");
    const CUUID last = AddFile("last.scn");
    SetReferences(first, {oak});
    SetReferences(last, {oak});
    CRowFiles firstRow = Row(first);
    CRowFiles lastRow = Row(last);
    CDlgActionLog* window = Open({&firstRow});
    ASSERT_NE(window, nullptr);
    EndWizard(true, {{oak, pine}});
    // An entry that came without the wizard, then one that has its map again.
    window->AddEntries({new CRowFiles(serverId, AddFile("plain.scn"), L"plain.scn", kTypeScene, 10, false)});
    // This way leads through the wizard again, so the third entry gets its map and would be ready
    // to run.
    ASSERT_EQ(window->GetWorker()->AddToActionLog({&lastRow}), CActionLogWorkerBase::eAdded);
    EndWizard(true, {{oak, pine}});
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"The reference has been replaced successfully!");
    EXPECT_EQ(Info(*window, 1), L"Critcal internal error with internal structure!!");
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(window->GetEntryAt(2)->GetStatus(), CDlgActionLog::eNotProcessed);
    // The file still references oak, which confirms on the server that the run stopped before it.
    EXPECT_EQ(ReferencesOf(last), Sorted({oak}));
}

// Sends the same request twice, with the same row and the same notify window, and expects a second
// window rather than the first one again.
TEST_F(ReplaceReferencesWorkerTest, TheExplorerOperationOpensAWindowOfItsOwnForEachRequest)
{
    // Replaces the program-wide operations object, so the previous one is kept and put back at the
    // end for later tests.
    const kez::explore::IExploreOperations* previous = InstallActionLogExploreOperations();
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(kez::explore::EExploreOperation::eReplaceReferences));
    CRowFiles row = Row(AddFile("hall.scn"));
    kez::explore::SExploreOperationRequest request;
    request.operation = kez::explore::EExploreOperation::eReplaceReferences;
    request.serverId = serverId;
    request.rows = {&row};
    request.notifyWindow = notify;
    ASSERT_TRUE(kez::explore::OpenOrReport(request));
    EndWizard(true, {{AddFileOfType("oak.png", kTypeImage), AddFileOfType("pine.png", kTypeImage)}});
    ASSERT_TRUE(kez::explore::OpenOrReport(request));
    // The first window stays open because its preparation succeeded; the second is still waiting
    // for its wizard.
    EXPECT_EQ(OpenWindows(), 2u);
    std::vector<CDlgActionLog*> windows;
    CDlgActionLog::FindByNotifyWindow(notify, windows);
    EXPECT_EQ(windows.size(), 2u);
    // Ends the second preparation, so that no wizard is pending when the fixture is torn down.
    EndWizard(false);
    kez::explore::SetExploreOperations(const_cast<kez::explore::IExploreOperations*>(previous));
}

} // namespace
} // namespace kez::actionlog::test
