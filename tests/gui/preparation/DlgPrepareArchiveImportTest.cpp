/*
 * Runs the archive import preparation dialog against a real archive file and the fixture's server,
 * then checks what it shows and what it leaves in the caller's data. A test writes an archive,
 * queues rows in the shared prepared list, opens the dialog with pointers to the fixture's members
 * and waits for the analysis before reading rows, totals or tree items. The dialog edits those
 * members in place, so the options, target folder and prepared list are both input and result.
 * Whatever shapes a case therefore has to be set before the dialog opens, and the members have to
 * outlive it.
 */
#include "gui/preparation/DlgPrepareArchiveImport.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/archives/ArchiveImportOptions.h"
#include "base/archives/VArchivesInterface.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "support/ArchiveJobs.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QProgressBar>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kez::preparation::test {
namespace {

using Dialog = CVDlgPrepareArchiveImport;
using NVServerCopyEtcAnalysis::CRowWarning;

// One object of the archive: where it is listed, what it references, and its checksum.
struct SArchived
{
    // The defaults describe a small object with a default checksum, no folder and no references,
    // so a case spells out only what it is about. For example {a, "a.scn"} is a 10 byte object,
    // which matches the default size in Selected.
    SArchived(const CUUID& id, std::string fileName, std::uint64_t bytes = 10, const CCRC64& sum = CCRC64(),
              const CUUID& in = CUUID(), std::vector<CUUID> refs = {})
        : uuid(id), name(std::move(fileName)), size(bytes), checksum(sum), folder(in), references(std::move(refs))
    {
    }
    CUUID uuid;
    std::string name;
    std::uint64_t size;
    CCRC64 checksum;
    // A default CUUID means the object lies in no folder; otherwise the value has to be one of the
    // UUIDs passed to WriteArchive as folders.
    CUUID folder;
    std::vector<CUUID> references;
};

// The fixture's server "Studio" is the import's target; the archive is written per case.
class DlgPrepareArchiveImportTest : public PreparationFixture,
                                    public AnalysisDialogQueries<Dialog>,
                                    public OpenedDialog<Dialog>
{
protected:
    static constexpr const wchar_t* kContinue = L"Continue...";

    // The base runs first because targetId is copied from the serverId it provides. Only the
    // archive's path is fixed here; the file exists once a test calls WriteArchive.
    void SetUp() override
    {
        PreparationFixture::SetUp();
        dir = kez::test::TestEnvironment::MakeTempDir("import");
        archivePath = SFilePathParts(dir.wstring(), L"set.kza", true);
        targetId = serverId;
    }
    // The order matters: an open dialog still points at members of this fixture, so it is closed
    // first, then the archives interface is shut down, and the base goes last. PeekInstance is
    // tested for null, as a test may not have brought the interface to life.
    void TearDown() override
    {
        if (IsOpen())
            Close();
        if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
            archives->Shutdown();
        PreparationFixture::TearDown();
    }

    // Builds the archive's model in memory and writes it to archivePath, so a second call in the
    // same test targets the same file. Folders are named by position, Folder0, Folder1 and so on,
    // which is the name tests repeat when they select a folder. A failed write ends this function
    // with a recorded failure but does not by itself return from the calling test.
    void WriteArchive(const std::vector<CUUID>& folders, const std::vector<SArchived>& files)
    {
        kez::test::ArchiveContent content;
        int n = 0;
        for (const CUUID& uuid : folders)
            content.model.paths.push_back(
                kez::test::FolderRecord(uuid, 1, ("Folder" + std::to_string(n++)).c_str(), CUUID()));
        for (const SArchived& file : files) {
            kez::kza::FileHeaderRecord record =
                kez::test::FileRecord(file.uuid, kTypeScene, file.name.c_str(), file.size, file.folder);
            record.checksum = file.checksum;
            for (const CUUID& reference : file.references) {
                // A reference is stored by UUID alone plus the scene type, so the name and size of
                // the referenced object can only come from that object's own file record.
                kez::kza::ReferenceRecord ref;
                ref.uuid = reference;
                ref.type = kTypeScene;
                record.references.push_back(ref);
            }
            content.model.files.push_back(record);
        }
        ASSERT_TRUE(content.Write(std::filesystem::path(archivePath.GetFullPath()).string()));
    }
    // A row of the archive as the worker hands it over.
    CRowFiles* Selected(const CUUID& uuid, const std::wstring& name, unsigned short type, std::uint64_t size = 10,
                        const CCRC64& checksum = CCRC64(), unsigned references = 0)
    {
        // The new row is held by raw pointer in prepared, the list whose address the dialog
        // receives. The dialog may replace the list's content, so a test should look at prepared
        // again after the analysis and not keep the returned pointer.
        auto* row = new CRowFiles(CRowFiles::kNoServer, uuid, name, type, size, false);
        row->AddChecksum(checksum);
        row->AddReferences(references);
        prepared.push_back(row);
        return row;
    }
    // A failed query is reported with the server's error text but does not stop the test, and the
    // checksum is then returned as the call left it.
    CCRC64 ChecksumOnServer(const CUUID& uuid)
    {
        CCRC64 checksum;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->GetChecksum(admin, uuid, checksum, error)) << error.GetText();
        return checksum;
    }
    // The hold is placed as jane, while checksums are read as admin, which is why the expected
    // messages name 'jane'. Tests using this call AddJaneKnown beforehand.
    void Hold(const CUUID& uuid, kez::engine::IServerEngine::EHold kind)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetHold(jane, uuid, kind, true, error)) << error.GetText();
    }

    // Hands the dialog the addresses of prepared, targetId, archivePath, options and targetFolder,
    // so later edits by the dialog are visible in the fixture. Callers check the result for null
    // before going on.
    Dialog* Open()
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog =
            new Dialog(&parent, &message, &prepared, &targetId, &archivePath, &options, &targetFolder, editable);
        return Track(dialog, parent);
    }
    // Leaves by the cancel path, which reports 0 to the parent; tests wanting the accepting path
    // call OnOK and WaitClosed themselves. Waiting here makes it possible to free the prepared
    // rows right afterwards.
    void Close()
    {
        open->OnCancel();
        EXPECT_TRUE(WaitClosed());
    }
    // Rows of another class than CRowWarning are skipped, so a position in the result equals the
    // list index only while the list holds nothing else. A blank separator is a CRowWarning with
    // an empty message and does count.
    static std::vector<std::wstring> Rows(Dialog& dialog)
    {
        std::vector<std::wstring> rows;
        CVListCtrl& list = dialog.GetWarnings();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            if (const auto* row = dynamic_cast<const CRowWarning*>(list.GetRowAt(i)))
                rows.push_back(row->GetMessage());
        return rows;
    }
    // Takes an index into the list itself, not into the result of Rows. 0xFFFFFFFF stands for no
    // colour: either the row is not a CRowWarning or it declines to give a text colour, as the
    // blank separator does.
    static unsigned long ColorOf(Dialog& dialog, std::uint64_t index)
    {
        auto* row = dynamic_cast<CRowWarning*>(dialog.GetWarnings().GetRowAt(index));
        CVListCtrlColor color;
        if (!row || !row->GetColor(color, 0, CVListCtrlColorInfo::kTextColor, true))
            return 0xFFFFFFFF;
        return color.GetColor();
    }
    // A set hides order and duplicates, so a test that cares about an object being listed twice
    // compares prepared.size() as well.
    std::set<CUUID> PreparedUuids() const
    {
        std::set<CUUID> uuids;
        for (const CRowFiles* row : prepared)
            uuids.insert(row->GetUUID());
        return uuids;
    }
    static std::vector<std::wstring> ComboItems(CComboBox& combo)
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::wstring text;
            combo.GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }
    // Asks for the type's name through the target server, so expected texts follow the server's
    // naming and not a literal in the test.
    std::wstring TypeName() const
    {
        std::wstring name;
        ADTexterDataTypeNameFromId(serverId).GetText(name, kTypeScene);
        return name;
    }

    // Collects the dialog's closing results; the last entry is 1 after an accepted import and 0
    // after a cancel or when nothing was left to import.
    CFinishedRecorder parent;
    std::filesystem::path dir;
    SFilePathParts archivePath;
    std::uint16_t targetId = 0;
    // The dialog both reads its initial state from this record and writes to it, on opening in
    // some cases and on clicks.
    SArchiveImportOptions options;
    // A default CUUID means that no target folder was chosen, which restricts the import modes on
    // offer.
    CUUID targetFolder;
    bool editable = true;
};

// The check boxes that the read-only test expects to be disabled. A box missing from this array
// goes unnoticed there.
constexpr int kAllChecks[] = {Dialog::IDC_CB_FORCE_LINK_NAMES, Dialog::IDC_CB_KEEP_OWNER,
                              Dialog::IDC_CB_KEEP_NAMES,       Dialog::IDC_CB_OVERWRITE_BY_NAME,
                              Dialog::IDC_CB_TRY_CONTINUE,     Dialog::IDC_CB_KEEP_CREATE_DATE,
                              Dialog::IDC_CB_KEEP_MODIFY_DATE, Dialog::IDC_CB_KEEP_ACCESS_RIGHTS,
                              Dialog::IDC_CB_IMPORT_ADD_ONS,   Dialog::IDC_CB_IMPORT_KEYWORDS};

// Checks how stored modes map to list positions, which do not run in the same order. Import mode 1
// selects index 2, 2 selects index 0 and 3 selects index 1, while an overwrite mode from 1 to 3
// selects the index one below it.
TEST_F(DlgPrepareArchiveImportTest, TheModeListsFollowTheTargetFolderAndTheRecord)
{
    const CUUID a(0x501);
    WriteArchive({}, {{a, "a.scn"}});
    struct Case
    {
        const char* name;
        bool withFolder;
        int importMode;
        int overwriteMode;
        std::vector<std::wstring> importItems;
        int importSelected;
        bool importEnabled;
        // The value expected in the record after opening, which differs from importMode only where
        // the dialog has to correct it.
        int importModeAfter;
        int overwriteSelected;
    };
    const std::vector<std::wstring> all = {L"Rebuild original structure", L"Rebuild structure under target folder",
                                           L"Copy to target folder only"};
    // Without a folder just one import mode is possible, so a stored 3 is rewritten to 2, the list
    // shows its single entry at index 0 and is disabled. Unknown values such as 7 and 4 select
    // nothing, giving -1, and the import mode 7 stays in the record unchanged.
    const Case cases[] = {
        {"no folder", false, 3, 1, {L"Rebuild original structure"}, 0, false, 2, 0},
        {"folder, copy only", true, 1, 2, all, 2, true, 1, 1},
        {"folder, original", true, 2, 3, all, 0, true, 2, 2},
        {"folder, under target", true, 3, 1, all, 1, true, 3, 0},
        {"unknown modes", true, 7, 4, all, -1, true, 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Selected(a, L"a.scn", kTypeScene);
        targetFolder = c.withFolder ? folder : CUUID();
        options.m_nImportMode = c.importMode;
        options.m_nOverwriteMode = c.overwriteMode;
        Dialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ComboItems(dialog->GetImportMode()), c.importItems);
        EXPECT_EQ(dialog->GetImportMode().GetCurSel(), c.importSelected);
        EXPECT_EQ(dialog->GetImportMode().IsWindowEnabled() != FALSE, c.importEnabled);
        EXPECT_EQ(options.m_nImportMode, c.importModeAfter);
        EXPECT_EQ(dialog->GetOverwriteMode().GetCurSel(), c.overwriteSelected);
        EXPECT_EQ(ComboItems(dialog->GetOverwriteMode()),
                  (std::vector<std::wstring>{L"Overwrite", L"Duplicate", L"Skip"}));
        ASSERT_TRUE(WaitAnalysis(*dialog));
        Close();
        // The rows are freed only after the dialog has closed, since it works on the same list.
        // Clearing it keeps dangling pointers out of the next case, which adds its own row.
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
    }
}

// Covers the opening state without a target folder, then editing by clicks, then the accepting
// path that reports 1.
TEST_F(DlgPrepareArchiveImportTest, OpensWithTheSummaryAndTheRecordAndEditsItInPlace)
{
    const CUUID a(0x511);
    WriteArchive({}, {{a, "a.scn"}});
    Selected(a, L"a.scn", kTypeScene);
    options.m_bKeepOldNames = true;
    options.m_bImportAddOns = false;
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(*dialog), L"Import from archive - Analysis & Options");
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_ARCHIVE), archivePath.GetFullPath());
    const std::wstring name = CKezDbServerBase::GetDisplayName(CKezDbServers::Instance()->GetServer(serverId));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_DISK_SPACE_LABEL), L"Available disk space on server '" + name + L"':");
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the destination text begins with the server's name. What follows the name is left open.
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_DESTINATION).rfind(name, 0), 0u);
    EXPECT_FALSE(dialog->GetShowOptionsLink().IsWindowVisible());
    EXPECT_FALSE(dialog->GetCheck(Dialog::IDC_CB_OVERWRITE_BY_NAME).IsWindowVisible());
    EXPECT_FALSE(dialog->GetCheck(Dialog::IDC_CB_TRY_CONTINUE).IsWindowVisible());
    // Keep names and add-ons show the values set above, each the opposite of the other, so a box
    // with a fixed state would be caught. The other three are not set by this test and show the
    // default record.
    const std::map<int, bool> shown = {{Dialog::IDC_CB_KEEP_NAMES, true},
                                       {Dialog::IDC_CB_IMPORT_ADD_ONS, false},
                                       {Dialog::IDC_CB_FORCE_LINK_NAMES, true},
                                       {Dialog::IDC_CB_KEEP_OWNER, false},
                                       {Dialog::IDC_CB_IMPORT_KEYWORDS, false}};
    for (const auto& [id, checked] : shown)
        EXPECT_EQ(dialog->GetCheck(id).GetCheck() == BST_CHECKED, checked) << id;

    // A click writes the record at once.
    struct Case
    {
        int id;
        // A pointer to member ties the box to its flag, so one loop can check that a click reaches
        // the right field of the record.
        bool SArchiveImportOptions::*flag;
    };
    const Case clicks[] = {
        {Dialog::IDC_CB_KEEP_NAMES, &SArchiveImportOptions::m_bKeepOldNames},
        {Dialog::IDC_CB_IMPORT_ADD_ONS, &SArchiveImportOptions::m_bImportAddOns},
        {Dialog::IDC_CB_KEEP_ACCESS_RIGHTS, &SArchiveImportOptions::m_bKeepAccessRights},
        {Dialog::IDC_CB_IMPORT_KEYWORDS, &SArchiveImportOptions::m_bImportKeywords},
    };
    for (const Case& c : clicks) {
        // The starting value comes from the record and not from the box, so the loop covers both
        // directions: keep names goes from true to false, add-ons from false to true.
        const bool before = options.*c.flag;
        dialog->GetCheck(c.id).CheckBox()->click();
        EXPECT_EQ(options.*c.flag, !before) << c.id;
    }
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Text(dialog->GetOkButton()), kContinue);
    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished.back(), 1u);
}

// The lists and boxes must still show the record's values while being disabled. A folder is set so
// that import mode 1 is selectable; it appears at index 2, and overwrite mode 3 at index 2 as
// well.
TEST_F(DlgPrepareArchiveImportTest, OptionsThatMayNotChangeAreShownDisabled)
{
    const CUUID a(0x521);
    WriteArchive({}, {{a, "a.scn"}});
    Selected(a, L"a.scn", kTypeScene);
    editable = false;
    targetFolder = folder;
    options.m_nImportMode = 1;
    options.m_nOverwriteMode = 3;
    options.m_bKeepFileOwner = true;
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetImportMode().GetCurSel(), 2);
    EXPECT_EQ(dialog->GetOverwriteMode().GetCurSel(), 2);
    EXPECT_TRUE(dialog->GetCheck(Dialog::IDC_CB_KEEP_OWNER).GetCheck() == BST_CHECKED);
    for (int id : {Dialog::IDC_ST_IMPORT_MODE, Dialog::IDC_CB_IMPORT_MODE, Dialog::IDC_ST_OVERWRITE_MODE,
                   Dialog::IDC_CB_OVERWRITE_MODE})
        EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowEnabled()) << id;
    for (int id : kAllChecks)
        EXPECT_FALSE(dialog->GetCheck(id).IsWindowEnabled()) << id;
    ASSERT_TRUE(WaitAnalysis(*dialog));
    Close();
    EXPECT_EQ(parent.finished.back(), 0u);
}

// The main bar runs as a busy bar while the analysis starts, and as a plain bar after it.
TEST_F(DlgPrepareArchiveImportTest, TheMainBarIsBusyOnlyWhileItsMarqueeRuns)
{
    const CUUID a(0x531);
    WriteArchive({}, {{a, "a.scn"}});
    Selected(a, L"a.scn", kTypeScene);
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const auto* bar = qobject_cast<QProgressBar*>(dialog->GetStepProgress().GetWidget());
    ASSERT_NE(bar, nullptr);
    // This has to be checked before waiting for the analysis, because the marquee is off once that
    // is done. Qt shows a busy indicator when minimum and maximum are both 0, which the next two
    // checks rely on.
    ASSERT_TRUE(dialog->IsMarqueeOn());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_FALSE(dialog->IsMarqueeOn());
    // Any non-empty range makes Qt draw a normal bar, so the exact limits are not fixed here.
    EXPECT_LT(bar->minimum(), bar->maximum());
    Close();
}

// The folder brings in a and b, and a is also selected directly. The analysis has to replace the
// folder's row by its content and keep a once, leaving two rows with 100 + 50 = 150 bytes.
TEST_F(DlgPrepareArchiveImportTest, AFolderAndAnObjectInsideItAreImportedOnce)
{
    const CUUID box(0x601);
    const CUUID a(0x611);
    const CUUID b(0x612);
    WriteArchive({box}, {{a, "a.scn", 100, CCRC64(), box}, {b, "b.scn", 50, CCRC64(), box}});
    Selected(box, L"Folder0", CRowFiles::kTypeFolder);
    Selected(a, L"a.scn", kTypeScene, 100);
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Rows(*dialog), (std::vector<std::wstring>{L"Info: Analysis finished without any warnings or errors!"}));
    EXPECT_EQ(PreparedUuids(), (std::set<CUUID>{a, b}));
    // The set comparison above would also pass with a listed twice; the size rules that out.
    EXPECT_EQ(prepared.size(), 2u);
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_SELECTED_COUNT), L"2");
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_SELECTED_SIZE), KezUtilities::FormatByteSize(150));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_REFERENCED_COUNT), L"0");
    for (const CRowFiles* row : prepared) {
        // Without references the value under 4711 is 1 for both rows. In
        // ReferencesFromTheArchiveFormTheTree it becomes 2 when one object is referenced.
        const auto* count = KezAD::ADCast<unsigned int>(row->FindValue(4711));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(*count->Get(), 1u);
    }
    // Nothing references anything: no reference step, two leaves in the tree.
    CVTreeCtrlEx& tree = dialog->GetTree();
    int leaves = 0;
    for (HTREEITEM item = tree.GetChildItem(TVI_ROOT); item; item = tree.GetNextSiblingItem(item)) {
        EXPECT_FALSE(tree.ItemHasChildren(item));
        ++leaves;
    }
    EXPECT_EQ(leaves, 2);
    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished.back(), 1u);
}

// A folder without files vanishes from the prepared list, leaving it empty. The OK button then
// reads Close, and even OnOK reports 0, so the parent does not take it as an import.
TEST_F(DlgPrepareArchiveImportTest, EmptyFoldersLeaveNothingToImport)
{
    const CUUID box(0x621);
    WriteArchive({box}, {});
    Selected(box, L"Folder0", CRowFiles::kTypeFolder);
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Rows(*dialog),
              (std::vector<std::wstring>{L"Info: No objects were contained within the selected folders/projects!"}));
    EXPECT_EQ(Text(dialog->GetOkButton()), L"Close");
    EXPECT_TRUE(prepared.empty());
    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished.back(), 0u);
}

// Only a is selected and r is reached through a's reference, so r counts in the referenced and
// overall totals: 1 + 1 = 2 objects and 100 + 30 = 130 bytes.
TEST_F(DlgPrepareArchiveImportTest, ReferencesFromTheArchiveFormTheTree)
{
    const CUUID a(0x701);
    const CUUID r(0x702);
    WriteArchive({}, {{a, "a.scn", 100, CCRC64(), CUUID(), {r}}, {r, "r.scn", 30}});
    Selected(a, L"a.scn", kTypeScene, 100, CCRC64(), 1);
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_REFERENCED_COUNT), L"1");
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_ALL_COUNT), L"2");
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_ALL_SIZE), KezUtilities::FormatByteSize(130));
    CVTreeCtrlEx& tree = dialog->GetTree();
    const HTREEITEM top = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(tree.GetItemText(top), L"a.scn (" + TypeName() + L" - " + KezUtilities::FormatByteSize(100) + L")");
    const HTREEITEM child = tree.GetChildItem(top);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree.GetItemText(child), L"r.scn (" + TypeName() + L" - " + KezUtilities::FormatByteSize(30) + L")");
    // The referenced object gets no row of its own in prepared. It shows up in the values of a's
    // row instead, 2 under 4711 and 130 under 4712.
    ASSERT_EQ(prepared.size(), 1u);
    const auto* count = KezAD::ADCast<unsigned int>(prepared[0]->FindValue(4711));
    const auto* size = KezAD::ADCast<std::uint64_t>(prepared[0]->FindValue(4712));
    ASSERT_TRUE(count && size);
    EXPECT_EQ(*count->Get(), 2u);
    EXPECT_EQ(*size->Get(), 130u);
    Close();
}

// The checksum decides the severity: a held object whose archived content differs from the
// server's gives an error, one with equal content only a warning. Each hold yields its own row, so
// an object both checked out and locked counts as 2 warnings.
TEST_F(DlgPrepareArchiveImportTest, HoldsOnTheTargetAreReportedByChecksum)
{
    ASSERT_TRUE(AddJaneKnown());
    using EHold = kez::engine::IServerEngine::EHold;
    const std::wstring type = TypeName();
    const std::wstring gone = L"' on the target server!";
    struct Case
    {
        const char* name;
        bool sameChecksum;
        std::vector<EHold> holds;
        std::vector<std::wstring> rows; // without the object part
        std::vector<unsigned long> colors;
    };
    // Expected rows are the hold messages, a blank row without colour and a summary coloured like
    // the severity. Colours are listed by row, so both lists of a case have the same length.
    const Case cases[] = {
        {"checked out, other checksum",
         false,
         {EHold::checkOut},
         {L"Error: The " + type + L" 'x.scn' is checked out by 'jane" + gone, L"",
          L"Error: Analysis finished with 1 errors!"},
         {CRowWarning::kColorError, 0xFFFFFFFF, CRowWarning::kColorError}},
        {"checked out, same checksum",
         true,
         {EHold::checkOut},
         {L"Warning: The " + type + L" 'x.scn' is checked out by 'jane" + gone, L"",
          L"Warning: Analysis finished with 1 warnings!"},
         {CRowWarning::kColorWarning, 0xFFFFFFFF, CRowWarning::kColorWarning}},
        {"checked out and locked",
         true,
         {EHold::checkOut, EHold::lock},
         {L"Warning: The " + type + L" 'x.scn' is checked out by 'jane" + gone,
          L"Warning: The " + type + L" 'x.scn' is locked by 'jane" + gone, L"",
          L"Warning: Analysis finished with 2 warnings!"},
         {CRowWarning::kColorWarning, CRowWarning::kColorWarning, 0xFFFFFFFF, CRowWarning::kColorWarning}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server file per case, x0.scn, x1.scn and so on, keeps the holds of earlier cases
        // out of the result. The messages still say x.scn, the name used in the archive and in the
        // selected row.
        const CUUID x = AddFile("x" + std::to_string(n++) + ".scn");
        for (EHold hold : c.holds)
            Hold(x, hold);
        const CCRC64 onServer = ChecksumOnServer(x);
        // Adding 1 to the 64 bit value always gives a different checksum, even at the maximum,
        // where it wraps to 0.
        const CCRC64 archived = c.sameChecksum ? onServer : CCRC64(onServer.ToUInt64() + 1);
        WriteArchive({}, {{x, "x.scn", 40, archived}});
        Selected(x, L"x.scn", kTypeScene, 40, archived);
        Dialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitAnalysis(*dialog));
        EXPECT_EQ(Rows(*dialog), c.rows);
        for (std::size_t i = 0; i < c.colors.size(); ++i)
            EXPECT_EQ(ColorOf(*dialog, i), c.colors[i]) << i;
        // The hold rows lead to the object's tree item.
        const HTREEITEM item = dialog->GetTree().GetChildItem(TVI_ROOT);
        // The first row is selected before the handler is called, because the empty notification
        // header says nothing about which row was double-clicked.
        ASSERT_TRUE(dialog->GetWarnings().SelectRowAt(0, true, false));
        NMHDR header{};
        LRESULT result = 0;
        dialog->OnDblclkWarnings(&header, &result);
        EXPECT_EQ(dialog->GetTree().GetSelectedItem(), item);
        Close();
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        // The next case writes another archive to the same path, so the archives interface is shut
        // down between cases.
        CVArchivesInterface::GetInstance()->Shutdown();
    }
}

// Both objects exist on the server, but only the one with a different checksum needs importing.
// The selected and overall sizes are therefore 100 + 20 = 120 bytes and the import sizes 20.
// Neither object is held, so the differing checksum alone raises no warning.
TEST_F(DlgPrepareArchiveImportTest, ObjectsOnTheTargetWithEqualChecksumsAreNotImportedAgain)
{
    const CUUID same = AddFile("same.scn");
    const CUUID other = AddFile("other.scn");
    const CCRC64 otherSum = ChecksumOnServer(other);
    WriteArchive({}, {{same, "same.scn", 100, ChecksumOnServer(same)},
                      {other, "other.scn", 20, CCRC64(otherSum.ToUInt64() + 1)}});
    Selected(same, L"same.scn", kTypeScene, 100, ChecksumOnServer(same));
    Selected(other, L"other.scn", kTypeScene, 20, CCRC64(otherSum.ToUInt64() + 1));
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_SELECTED_SIZE), KezUtilities::FormatByteSize(120));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_SELECTED_IMPORT), KezUtilities::FormatByteSize(20));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_ALL_SIZE), KezUtilities::FormatByteSize(120));
    EXPECT_EQ(Text(*dialog, Dialog::IDC_ST_ALL_IMPORT), KezUtilities::FormatByteSize(20));
    EXPECT_EQ(Rows(*dialog), (std::vector<std::wstring>{L"Info: Analysis finished without any warnings or errors!"}));
    Close();
}

// The locked object has a different checksum and gives the error; the checked out one has an equal
// checksum and gives the warning.
TEST_F(DlgPrepareArchiveImportTest, ErrorsAndWarningsTogetherSumUpInAnInfoRow)
{
    ASSERT_TRUE(AddJaneKnown());
    using EHold = kez::engine::IServerEngine::EHold;
    const CUUID changed = AddFile("changed.scn");
    const CUUID kept = AddFile("kept.scn");
    Hold(changed, EHold::lock);
    Hold(kept, EHold::checkOut);
    const CCRC64 changedSum = ChecksumOnServer(changed);
    const CCRC64 other(changedSum.ToUInt64() + 1);
    WriteArchive({}, {{changed, "changed.scn", 10, other}, {kept, "kept.scn", 10, ChecksumOnServer(kept)}});
    Selected(changed, L"changed.scn", kTypeScene, 10, other);
    Selected(kept, L"kept.scn", kTypeScene, 10, ChecksumOnServer(kept));
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    const std::vector<std::wstring> rows = Rows(*dialog);
    // The size is asserted first because the next line reads index 3; with a shorter list that
    // access would be out of bounds.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], L"Info: Analysis finished with 1 errors and 1 warnings!");
    // The summary is worded as an info row when both kinds occur, yet it takes the error colour.
    EXPECT_EQ(ColorOf(*dialog, 3), CRowWarning::kColorError);
    Close();
}

// Records what the tree's commands ask of the archives window.
class CRecordingSeams : public kez::shell::IArchiveFileProperties, public kez::shell::IArchiveObjectSelector
{
public:
    bool DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title, CWnd*) override
    {
        shown.push_back({archive.GetFullPath(), row.GetUUID(), title});
        return true;
    }
    // Records nothing and returns false, so a properties command that came through this overload
    // would leave the shown list short and fail the comparison.
    bool Display(const SFilePathParts&, const std::vector<const CRowFiles*>&, const std::wstring&, CWnd*) override
    {
        return false;
    }
    // The title stays empty as this call has none, which lets both kinds of call share SCall. The
    // last UUID is not recorded, so no test here depends on it.
    void SelectInArchive(const std::wstring& archivePath, const CUUID& object, const CUUID&) override
    {
        selected.push_back({archivePath, object, L""});
    }
    struct SCall
    {
        std::wstring archive;
        CUUID object;
        std::wstring title;
        // The defaulted comparison covers all three fields and is what lets whole vectors of calls
        // be compared in one expectation.
        bool operator==(const SCall&) const = default;
    };
    std::vector<SCall> shown;
    std::vector<SCall> selected;
};

TEST_F(DlgPrepareArchiveImportTest, TreeCommandsGoToTheArchivesWindow)
{
    const CUUID a(0x801);
    WriteArchive({}, {{a, "a.scn"}});
    Selected(a, L"a.scn", kTypeScene);
    CRecordingSeams seams;
    // Each setter returns the object that was installed before. It is kept because seams is local
    // to this test and must not stay installed after it.
    kez::shell::IArchiveFileProperties* previousProperties = kez::shell::SetArchiveFileProperties(&seams);
    kez::shell::IArchiveObjectSelector* previousSelector = kez::shell::SetArchiveObjectSelector(&seams);
    Dialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    CVTreeCtrlEx& tree = dialog->GetTree();
    // The commands are sent without naming an item, so the tree's selection has to be in place
    // first.
    ASSERT_TRUE(tree.SelectItem(tree.GetChildItem(TVI_ROOT)));
    dialog->SendMessage(WM_COMMAND, Dialog::ID_PROPERTIES, 0);
    dialog->SendMessage(WM_COMMAND, Dialog::ID_SELECT_IN_ARCHIVES, 0);
    const std::wstring path = archivePath.GetFullPath();
    using Call = CRecordingSeams::SCall;
    // Comparing the whole vectors also proves that each command made exactly one call, with the
    // archive's full path and the object's UUID.
    EXPECT_EQ(seams.shown, (std::vector<Call>{{path, a, L"Properties for 'a.scn' in archive '" + path + L"'"}}));
    EXPECT_EQ(seams.selected, (std::vector<Call>{{path, a, L""}}));
    Close();
    // The earlier objects are put back after the dialog has closed, so it has the recording ones
    // for its whole life.
    kez::shell::SetArchiveFileProperties(previousProperties);
    kez::shell::SetArchiveObjectSelector(previousSelector);
}

} // namespace
} // namespace kez::preparation::test
