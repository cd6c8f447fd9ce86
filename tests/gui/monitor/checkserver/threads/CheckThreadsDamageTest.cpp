/*
 * Damages a server's stored data in one way per case, then follows that damage through the check
 * and the repair. The check runs on a window that records its rows, and the single row found is
 * compared with the case. A clone of that row goes to the fixing thread, which writes its outcome
 * into it. The engine's own integrity check is asked before the damage, after it and after the
 * repair, so the result does not rest on the check threads alone.
 */
#include "gui/monitor/checkserver/threads/CheckThreadsFixture.h"

#include "gui/monitor/checkserver/threads/VThreadServerChecks.h"
#include "support/ServerDamage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kez::monitor::test {
namespace {

using kez::test::EServerDamage;

// The case table is built before any object exists, so it names the second object by its role and
// the test turns the role into a CUUID.
enum class EOther
{
    // The row must lack the column altogether; a null id in it would fail the test.
    none,
    missing, // the object that does not exist
    target,  // the damaged object
    folder,  // the folder that lists it
};

// One damage: what the check reports for it (kind, the object the row is about, column 34,
// the text for the fixed texts of the file-open phase) and whether the fixing thread mends it.
struct SDamageCase
{
    // Also serves as index into ServerDamage::Table(), so that table has to keep the order of the
    // enum.
    EServerDamage damage;
    int kind;
    // Set when the row is about the folder "sub" and not about the file in it.
    bool aboutFolder;
    EOther other;
    const wchar_t* text;
    // Whether the check finds the damage itself; otherwise the row is made as the check would
    // make it, to test the repair.
    bool found;
    bool repaired;
};

std::string Name(const testing::TestParamInfo<SDamageCase>& info)
{
    std::string name = kez::test::ServerDamage::Table()[static_cast<std::size_t>(info.param.damage)].name;
    // GoogleTest accepts only letters, digits and underscores in the name of a parameterized test,
    // and the names must still differ after the replacement. The cast is needed because isalnum is
    // undefined for negative characters.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class CheckThreadsDamageTest : public CheckThreadsServerTest, public testing::WithParamInterface<SDamageCase>
{
protected:
    std::vector<std::string> Faults()
    {
        std::vector<std::string> faults;
        CVDBConstants::DBERROR error;
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns the faults.
        EXPECT_TRUE(engine->CheckIntegrity(admin, faults, error)) << error.GetText();
        return faults;
    }
};

TEST_P(CheckThreadsDamageTest, TheCheckFindsTheDamageAndTheFixMendsWhatItCan)
{
    const SDamageCase& c = GetParam();
    const CUUID sub = AddContainer(folder, "sub", 1);
    const CUUID file = AddFile("victim.img", kTypeImage, sub);
    // Earlier content, which a restore goes back to.
    Write(file, "the newer content of victim.img");
    // An undamaged neighbour in the same folder: the check must still come up with exactly one
    // row.
    AddFile("bystander.img", kTypeImage, sub);
    // Faults that were there already would make the later comparisons meaningless.
    ASSERT_TRUE(Faults().empty());
    // This damage needs a container as its target; the others work on the file.
    const bool damagesContainer = c.damage == EServerDamage::containerAmongFiles;
    const CUUID inner = damagesContainer ? AddContainer(sub, "inner", 2) : CUUID();
    kez::test::ServerDamage damage("Studio");
    ASSERT_TRUE(damage.Apply(c.damage, damagesContainer ? inner : file, sub)) << damage.Failure();
    ASSERT_FALSE(Faults().empty());

    CRecordingCheckWindow window;
    // The second run below uses the same options, so that its empty result covers the same checks
    // as this one.
    RunCheck(0xFF & ~Coordinator::eOptionTavikTables, window);
    const std::vector<const CRowFilesForVListCtrlCoIS*> found = window.Rows();
    const CUUID about = c.aboutFolder ? sub : file;
    const CUUID expectedOther = c.other == EOther::missing  ? kez::test::ServerDamage::Missing()
                                : c.other == EOther::target ? (damagesContainer ? inner : file)
                                : c.other == EOther::folder ? sub
                                                            : CUUID();
    std::unique_ptr<CRowFilesForVListCtrlCoIS> made;
    if (!c.found) {
        EXPECT_TRUE(found.empty()) << "the check sees it now: mark the case found";
        made.reset(CVThreadServerChecks::MakeErrorRow(serverId, about, c.aboutFolder ? 1 : kTypeImage, L"found", c.kind,
                                                      c.other == EOther::none ? nullptr : &expectedOther,
                                                      connection.get()));
    } else {
        ASSERT_EQ(found.size(), 1u) << "one finding of the damage";
    }
    const CRowFilesForVListCtrlCoIS& row = made ? *made : *found.front();
    EXPECT_EQ(row.GetColumn<int>(eColCheckKind), c.kind);
    EXPECT_EQ(row.GetUUID(), about);
    if (c.other == EOther::none) {
        EXPECT_EQ(row.FindValue(eColCheckOtherObject), nullptr);
    } else {
        EXPECT_EQ(row.GetColumn<CUUID>(eColCheckOtherObject), expectedOther);
    }
    if (c.text != nullptr) {
        EXPECT_EQ(row.GetColumn<std::wstring>(eColCheckErrorText), c.text);
    }
    // Completed from the server.
    EXPECT_FALSE(row.GetName().GetText().empty());

    // The fixing thread takes the row as the window holds it.
    std::unique_ptr<CRowFilesForVListCtrlCoIS> owned(static_cast<CRowFilesForVListCtrlCoIS*>(row.Clone()));
    // The list holds plain pointers: the clone stays with its unique_ptr, and both must outlive
    // the fixer, which the order of declaration ensures.
    CVThreadFixErrors::Rows rows = {owned.get()};
    CVThreadFixErrors fixer(serverId, &rows, false);
    fixer.SetWindowHandle(window.Handle());
    window.fixer = &fixer;
    int result = 0;
    ASSERT_TRUE(fixer.Start(&result));
    // The thread reports to the window and waits for its answer, so this thread has to keep
    // handling messages instead of simply blocking until the end.
    ASSERT_TRUE(window.PumpUntil([&] { return !fixer.IsRunning(); }));
    window.PumpUntil([] { return true; });
    // The fixer is destroyed before the window, which must not keep a pointer to it.
    window.fixer = nullptr;
    bool fixed = false;
    // The return value tells that the row has an outcome at all, the variable which one; both are
    // checked.
    EXPECT_TRUE(CVThreadFixErrors::GetIsFixed(*owned, fixed));
    EXPECT_EQ(fixed, c.repaired);
    // A repair never deletes what it was to mend.
    EXPECT_NE(connection->GetTypeEx(damagesContainer ? inner : file), 0);
    const std::vector<std::string> faults = Faults();
    if (c.repaired) {
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(faults.empty()) << faults.front();
        CRecordingCheckWindow again;
        RunCheck(0xFF & ~Coordinator::eOptionTavikTables, again);
        EXPECT_TRUE(again.Rows().empty());
    } else {
        // A fixer that reports failure must not have changed the data so far that the damage
        // disappears unnoticed.
        EXPECT_FALSE(faults.empty()) << "what was not repaired is still there";
    }
    // Not being repaired is not enough here: the row must also give this reason.
    if (c.damage == EServerDamage::containerAmongFiles) {
        EXPECT_EQ(owned->GetColumn<std::wstring>(eColCheckFixErrorText), CVThreadFixErrors::kOnlyListing);
    }
}

// The three damages of kind 12 look alike to the check, with the same kind and text. Only the
// repair separates them: checksumDiffersFromContent ends fixed, the other two do not. Kinds 7 and
// 8 are about the folder, name the target as the other object and stay unrepaired.
const SDamageCase kDamages[] = {
    {EServerDamage::folderLinkToMissingFolder, 4, false, EOther::missing, nullptr, true, true},
    {EServerDamage::onlyFolderLinkToMissingFolder, 4, false, EOther::missing, nullptr, true, true},
    {EServerDamage::fileLinkFromMissingObject, 5, false, EOther::missing, nullptr, true, true},
    {EServerDamage::referenceToMissingObject, 6, false, EOther::missing, nullptr, true, true},
    {EServerDamage::fileAmongSubFolders, 7, true, EOther::target, nullptr, true, false},
    {EServerDamage::containerAmongFiles, 8, true, EOther::target, nullptr, true, false},
    {EServerDamage::contentMissing, 12, false, EOther::none, L"File checksum mismatch", true, false},
    {EServerDamage::checksumDiffersFromContent, 12, false, EOther::none, L"File checksum mismatch", true, true},
    {EServerDamage::contentRemoved, 12, false, EOther::none, L"File checksum mismatch", true, false},
};

INSTANTIATE_TEST_SUITE_P(Damages, CheckThreadsDamageTest, testing::ValuesIn(kDamages), Name);

} // namespace
} // namespace kez::monitor::test
