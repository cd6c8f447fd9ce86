/*
 * Shows the objects of a deploy task in a list and keeps that list editable when the sheet allows
 * it. Rows come from an initial selection, from a loader thread that reads the stored objects and
 * posts finished rows to the window, or from a drop. On the UI thread they pass through
 * DoAddObject, and DoAddObjectsFinished then closes the batch and unlocks editing after the first
 * load. Each change of the rows is followed by a new evaluation of a few facts about them, and the
 * schedule page is told which facts changed. A drop is accepted as files or as one single folder
 * or project.
 */
#include "gui/tasks/PropPageDeployData.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/PropPageDeploySchedule.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <QWidget>

#include <memory>

namespace {

using kez::preferences::CreatePageControl;
using kez::tasks::AddEmptyFileColumns;
using kez::tasks::IsRowMarkedMissing;
using kez::tasks::MarkRowMissing;

// Only the text for an unset date varies: DefineColumns passes "N/A" for the modified and created
// dates and "none" for the expiration date.
ADTexterDataLocaleDateTime DateTimeTexter(const wchar_t* unset)
{
    return ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", unset,
                                      /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true);
}

// CreateControls puts this title on the group box, and it stays until DoAddObjectsFinished ends
// the initial load and picks one of the three titles below.
constexpr wchar_t kTitleLoading[] = L"Objects to deploy (Please wait until all objects are read in...)";
constexpr wchar_t kTitleViewMode[] = L"Objects to deploy (Note: It is not possible to add/remove objects (View mode!))";
constexpr wchar_t kTitleRealtime[] =
    L"Objects to deploy (Note: It is not possible to add/remove objects from a realtime task.)";
constexpr wchar_t kTitleReady[] =
    L"Objects to deploy (Hint: Use drag'n'drop to add and the context menu to remove them!)";
// Shown when a batch for a realtime task held nothing but files; a mixed batch gets a message with
// both counts instead.
constexpr wchar_t kRealtimeFilesIgnored[] =
    L"It is not possible to add file objects to deploy tasks that are scheduled to work in realtime!";

// The stored objects that are not folders or projects are read with these columns.
constexpr std::uint32_t kEnumRequest = 0x411EFE | eRequestDateExpiration | eRequestOriginalChecksum;
// Every column of a folder or project.
constexpr unsigned int kContainerFill = 0x1FFFF;
// What a dropped row is completed with.
constexpr unsigned int kDropFillContainer = 0x402C;
constexpr unsigned int kDropFillFile = 0x45FD;
// Type of a row that carries a message for the user instead of an object; such a row has a null
// UUID.
constexpr unsigned short kTypeExplanatory = 3;

// Splits objects into two kinds for the whole page: folders and projects on one side, and any
// other type, treated as a file, on the other.
bool IsContainerType(unsigned short type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

// The UUID is the only thing left to identify an object that was not found, so it becomes part of
// the visible name.
std::wstring MissingName(const CUUID& uuid)
{
    return L"missing! - " + kez::utils::NarrowToWide(uuid.ToString());
}

// A list row copied from any file row, its missing mark kept.
CRowFilesForVListCtrlCoIS* MakeListRow(const CRowFiles& source)
{
    // The new row belongs to the caller, who hands it to DoAddObject or to a window message. Name
    // and size start empty here and are brought over by UpdateFrom.
    auto* row =
        new CRowFilesForVListCtrlCoIS(source.GetServerIndex(), source.GetUUID(), L"", source.GetType(), 0, false);
    row->UpdateFrom(source, true);
    // The mark is set on the copy explicitly, because DoAddObject, the context menu and the
    // properties command read it from the row in the list, not from the source.
    if (IsRowMarkedMissing(source))
        row->SetColor(CVListCtrlColor(kez::tasks::kMissingRowColor, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    // Columns that the source already brought along keep their values, since the helper adds only
    // absent ones.
    if (IsContainerType(row->GetType()))
        AddEmptyFileColumns(*row);
    row->SetImageSmall(kez::explore::GetImageIndexForObjectType(row->GetType()));
    return row;
}

// The drag source waits until the drop handler returns, so a refusal uses the box that does not
// block.
void ShowDropRefusal(const std::wstring& text)
{
    AfxMessageBoxNonBlocking(text, MB_ICONWARNING, GetApplicationName());
}

// The name column is the only one marked as not removable. Values that are null go through the
// null texter and null lesser, with "N/A" as the text.
SVListCtrlColumn MakeColumn(std::int32_t id, const wchar_t* title, std::uint32_t width, bool right,
                            const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    // Built only to read the default shading and sorting flags, which are passed on unchanged at
    // the end of the constructor call.
    const SVListCtrlColumn common;
    return SVListCtrlColumn(id, title, width, right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft,
                            /*removable=*/id != CRowFiles::eColName, SVListCtrlColumnADInfo(texter, nullTexter, L"N/A"),
                            SVListCtrlColumnNullInfo(lesser, nullLesser), false, 0xEFEFEF, false, 0xF7F7F7,
                            common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable);
}

// Posts the rows to the page's window one by one, then the end of the initial load.
void PostRowsFromThread(const std::vector<CRowFiles*>& rows, CVThreadGetObjectsForPropPageDeployData& thread, HWND page)
{
    // The source rows stay with the thread, which deletes them when this loop is done; the window
    // gets its own copies.
    for (const CRowFiles* source : rows) {
        // A stop ends the loop without the finishing message, so a stopped load never reports
        // itself as complete to the page.
        if (thread.IsStopRequested(nullptr))
            return;
        // Gives up the rest of the time slice between rows, so that a long list does not crowd out
        // other threads that are ready to run.
        Sleep(0);
        if (!source)
            continue;
        std::unique_ptr<CRowFilesForVListCtrlCoIS> row(MakeListRow(*source));
        if (thread.IsStopRequested(nullptr))
            return;
        Sleep(0);
        // Ownership passes to the message only if the post succeeds. If it fails, for example
        // because the window is gone or its queue is full, the unique_ptr still holds the row and
        // deletes it.
        if (::PostMessageW(page, CPropPageDeployData::m_stcuiAddObject, reinterpret_cast<WPARAM>(row.get()), 0))
            row.release();
    }
    ::PostMessageW(page, CPropPageDeployData::m_stcuiAddObjectsFinished, 1, 0);
}

} // namespace

// ---- Row helpers ----

namespace kez::tasks {

// The background colour is the mark itself; there is no separate flag. Giving a row
// kMissingRowColor for any other purpose would therefore make the page treat it as missing.
bool IsRowMarkedMissing(const CRow& row)
{
    // A null result means that the row is not a list row, and such a row counts as not missing.
    const auto* listRow = dynamic_cast<const CRowForVListCtrl*>(&row);
    if (!listRow)
        return false;
    CVListCtrlColor color;
    if (!listRow->GetColor(color, 0, CVListCtrlColorInfo::kBackgroundColor, true))
        return false;
    return color.HasColor() && color.GetColor() == kMissingRowColor;
}

// Colour and name are changed together, but only the colour is tested later; the name is for the
// reader. Any earlier name is overwritten, while type and UUID stay as they were.
void MarkRowMissing(CRowFiles& row)
{
    row.SetColor(CVListCtrlColor(kMissingRowColor, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    row.SetName(MissingName(row.GetUUID()));
}

// Gives a row the columns it did not get from the server. Each column is tested first, so existing
// values survive and a second call changes nothing. User ids, keywords and the expiration date are
// added as null rather than as a default value, which keeps "no value" apart from a real zero.
void AddEmptyFileColumns(CRowFiles& row)
{
    if (!row.HasColumn(CRowFiles::eColDateModified))
        row.AddDateModified();
    if (!row.HasColumn(CRowFiles::eColModifiedBy))
        row.AddNullColumn<unsigned short>(CRowFiles::eColModifiedBy);
    if (!row.HasColumn(CRowFiles::eColCheckedOutBy))
        row.AddNullColumn<unsigned short>(CRowFiles::eColCheckedOutBy);
    if (!row.HasColumn(CRowFiles::eColLockedBy))
        row.AddNullColumn<unsigned short>(CRowFiles::eColLockedBy);
    if (!row.HasColumn(CRowFiles::eColKeywordCount))
        row.AddKeywordCount();
    if (!row.HasColumn(CRowFiles::eColKeywords))
        row.AddNullColumn<CNameReferenceList>(CRowFiles::eColKeywords);
    if (!row.HasColumn(CRowFiles::eColFolderLinks))
        row.AddFolderLinks();
    if (!row.HasColumn(CRowFiles::eColFileLinks))
        row.AddFileLinks();
    if (!row.HasColumn(CRowFiles::eColReferences))
        row.AddReferences();
    if (!row.HasColumn(CRowFiles::eColChecksum))
        row.AddChecksum();
    if (!row.HasColumn(CRowFiles::eColExpirationDate))
        row.AddNullColumn<CTimeVQZA>(CRowFiles::eColExpirationDate);
    if (!row.HasColumn(CRowFiles::eColOriginalFileChecksum))
        row.AddOriginalFileChecksum();
}

} // namespace kez::tasks

namespace kez::tasks {

// Reduces a selection to four counts and lets ClassifyObjectMix choose the kind of mix. Two files
// and one folder, for instance, give 0 without UUID, 0 projects, 1 folder and 2 others.
DWORD ClassifyRowFilesSelection(const std::vector<CRow*>& rows)
{
    std::uint64_t withoutUUID = 0, projects = 0, folders = 0, others = 0;
    for (const CRow* row : rows) {
        // The cast yields null both for a null entry and for a row of another class. These count
        // as without UUID, as does a folder or project whose UUID is null, because this test comes
        // before the type tests.
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        if (!file || file->GetUUID().IsNull())
            ++withoutUUID;
        else if (file->GetType() == CRowFiles::kTypeProject)
            ++projects;
        else if (file->GetType() == CRowFiles::kTypeFolder)
            ++folders;
        else
            ++others;
    }
    return NVDragAndDropOptimize::ClassifyObjectMix(withoutUUID, projects, folders, others);
}

// The first row sets the server and the others are compared with it: servers 3, 3, 5 fail at the
// third row. An empty selection passes, and a row that is not a CRowFiles fails, which callers may
// rely on for later casts.
bool AreRowFilesFromOneServer(const std::vector<CRow*>& rows)
{
    const CRowFiles* first = nullptr;
    for (const CRow* row : rows) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        if (!file)
            return false;
        if (!first)
            first = file;
        else if (file->GetServerIndex() != first->GetServerIndex())
            return false;
    }
    return true;
}

// An empty result means that the drop is allowed; otherwise it is the text to show. A task holds
// either any number of files or exactly one folder or project, and this check keeps a drop from
// breaking that. It does not compare UUIDs, so an object that is already listed is not refused
// here.
std::wstring CheckDroppedRows(const std::vector<const CRow*>& listed, const std::vector<CRow*>& dragged)
{
    constexpr wchar_t kSevere[] = L"Sorry,\nit is not possible to add any objects to this deploy task,\nbecause a "
                                  L"severe error occured.";
    if (dragged.empty())
        return L"Sorry,\nno objects are available anymore for the drop operation!";
    bool folderMode = false;
    // A drop can lead to folder mode only with a single row, so the mode is read from a sole
    // listed row. An empty list and a list of two or more rows both leave folderMode false.
    if (listed.size() == 1) {
        const auto* only = dynamic_cast<const CRowFiles*>(listed.front());
        if (!only)
            return kSevere;
        folderMode = IsContainerType(only->GetType());
    }
    const bool empty = listed.empty();
    const bool one = dragged.size() == 1;
    switch (ClassifyRowFilesSelection(dragged)) {
    case NVDragAndDropOptimize::eMixNone:
        return one ? L"Sorry,\nit is not possible to add this object to this deploy task,\nbecause its object type "
                     L"could not be determined."
                   : L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause their object "
                     L"types could not be determined.";
    case NVDragAndDropOptimize::eMixWithoutUUID:
        return one ? L"Sorry,\nit is not possible to add this object to this deploy task,\nbecause it has an invalid "
                     L"object type."
                   : L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause they have an "
                     L"invalid object type.";
    // Files may join other files or start an empty list, and then only the server check remains.
    // With one listed folder they are refused, because the list would mix both kinds.
    case NVDragAndDropOptimize::eMixOthers:
        if (!folderMode)
            break;
        return one ? L"Sorry,\nit is not possible to add this file to this deploy task,\nbecause this deploy tasks is "
                     L"currently in 'folder mode'.\nYou can though first remove the existing folder/project and then "
                     L"add this file again to set this deploy tasks to 'file mode'."
                   : L"Sorry,\nit is not possible to add these files to this deploy task,\nbecause this deploy tasks "
                     L"is currently in 'folder mode'.\nYou can though first remove the existing folder/project and "
                     L"then add these files again to set this deploy tasks to 'file mode'.";
    // The count is tested first, so two folders are refused even for an empty list. One folder
    // passes only if the list is empty; after that, the mode merely selects which explanation the
    // user gets.
    case NVDragAndDropOptimize::eMixFolders:
    case NVDragAndDropOptimize::eMixProjects:
    case NVDragAndDropOptimize::eMixFoldersAndProjects:
        if (!one)
            return L"Sorry,\nit is not possible to add these folders/projects to this deploy task,\nbecause it is not "
                   L"allowed to add more than one folder/project to a deploy task.";
        if (empty)
            break;
        if (!folderMode)
            return L"Sorry,\nit is not possible to add this folder/project to this deploy task,\nbecause it currently "
                   L"is in 'file mode' which means that only additional files can be added.\nYou can though first "
                   L"remove all files and then add exactly one project/folder to set this deploy tasks to 'folder "
                   L"mode'.";
        return L"Sorry,\nit is not possible to add this folder/project to this deploy task,\nbecause there currently "
               L"is already a project/folder to deploy and it is not allowed to have more than one folder/project "
               L"for deploy tasks in 'folder mode'.\nYou can though first remove the existing folder/project and then "
               L"add this folder/project again.";
    case NVDragAndDropOptimize::eMixAny:
        return L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause it is not allowed to "
               L"add folders/projects as well as files to a deploy task.\nPlease add only either one or more files or "
               L"just one single folder/project.\nNote:\nThe latter will only be possible, if there is currently no "
               L"other object to deploy, because deploy tasks in 'folder mode' may only contain exactly one "
               L"folder/project.";
    default:
        return one ? L"Sorry,\nit is not possible to add this object to this deploy task,\nbecause a severe error "
                     L"occured."
                   : L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause a severe error "
                     L"occured.";
    }
    // Reached only by an acceptable mix. A single row that is a CRowFiles passes by itself, so a
    // difference of servers matters only for several files.
    if (!AreRowFilesFromOneServer(dragged))
        return L"Sorry,\nit is not possible to add these objects to this deploy task,\nbecause they are from different "
               L"servers.";
    return {};
}

// Computes what the schedule page needs to know about the list. An empty list gives true, false,
// false in the order of the assignments below; one project named "data" at the root gives true,
// true, false; two files give false, false, true.
SObjectFacts EvaluateObjectFacts(const std::vector<const CRow*>& rows)
{
    SObjectFacts facts;
    facts.onlyFoldersProjects = true;
    facts.onlyDataUnderRoot = rows.size() == 1;
    facts.moreThanOneObject = rows.size() > 1;
    for (const CRow* row : rows) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        if (!file || !IsContainerType(file->GetType())) {
            facts.onlyFoldersProjects = false;
            facts.onlyDataUnderRoot = false;
            // One file settles both remaining facts as false, and moreThanOneObject depends on the
            // size alone, so later rows cannot change the result.
            break;
        }
        if (facts.onlyDataUnderRoot) {
            // A row without a folder value, with an empty one or with a null UUID counts as lying
            // at the root. The name must be exactly "data" and the type a project; a folder of
            // that name does not qualify.
            const AD<CUUID>* parent = file->GetFolderUUIDValue();
            const bool atRoot = !parent || !parent->Get() || parent->Get()->IsNull();
            if (file->GetType() != CRowFiles::kTypeProject || file->GetName().GetText() != L"data" || !atRoot)
                facts.onlyDataUnderRoot = false;
        }
    }
    return facts;
}

} // namespace kez::tasks

// ---- Loader thread ----

CVThreadGetObjectsForPropPageDeployData::CVThreadGetObjectsForPropPageDeployData(
    CPropPageDeployData* pPage, const std::vector<SDeployTaskObject>& storedObjects)
    : CVThreadGetObjectsForPropPageDeployData(pPage ? pPage->GetSafeHwnd() : nullptr,
                                              pPage && pPage->GetSheet() ? pPage->GetSheet()->m_usServerId : 0,
                                              storedObjects)
{
    // The delegated constructor leaves the page pointer null, so it is set afterwards.
    // DoProcessing does not use it: the window handle and the server id were taken from the page
    // before the thread starts.
    m_pPage = pPage;
}

CVThreadGetObjectsForPropPageDeployData::CVThreadGetObjectsForPropPageDeployData(
    HWND hTarget, std::uint16_t usServerId, const std::vector<SDeployTaskObject>& storedObjects)
    : CVThread(nullptr, 3, 0, "CVThread", false, false), m_pPage(nullptr), m_hTarget(hTarget),
      m_usServerId(usServerId == CRowFiles::kNoServer ? 0 : usServerId)
{
    // Folders and projects become rows that are filled one by one, while other objects wait in a
    // map and are read by one enumeration. With a folder F and files A and B stored, F goes to the
    // vector and A and B to the map; if the server reports only A, then B is what remains and is
    // shown as missing.
    for (const SDeployTaskObject& object : storedObjects) {
        if (IsContainerType(object.t))
            m_vecFoldersProjects.push_back(
                new CRowFilesForVListCtrlCo(m_usServerId, object.id, L"", object.t, 0, false));
        else
            m_mapPending.emplace(object.id, object.t);
    }
}

CVThreadGetObjectsForPropPageDeployData::~CVThreadGetObjectsForPropPageDeployData()
{
    // The worker uses the rows that are freed below, so it is told to stop and given up to 300000
    // ms, five minutes, to end.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
    // Entries already handed over to m_vecResult are null here, and deleting a null pointer does
    // nothing. After a stop in mid-loop the vector can hold both null and live entries.
    for (CRowFilesForVListCtrlCo* row : m_vecFoldersProjects)
        delete row;
    m_vecFoldersProjects.clear();
    DeleteRows();
}

// The thread owns the rows in m_vecResult. They are dropped when a run starts, after posting and
// on destruction; the list is not affected, because it received copies.
void CVThreadGetObjectsForPropPageDeployData::DeleteRows()
{
    for (CRowFiles* row : m_vecResult)
        delete row;
    m_vecResult.clear();
}

// Problems are reported as a row in the list, since the worker has no other output to the page.
// The row has server 0 and a null UUID and so stands for no object.
void CVThreadGetObjectsForPropPageDeployData::AddExplanatoryRow(const std::wstring& text)
{
    m_vecResult.push_back(new CRowFilesForVListCtrlCo(0, CUUID(), text, kTypeExplanatory, 0, false));
}

// Runs once for each record that EnumTree delivers, on the thread that called it. False is
// returned after a stop request, and the callback passes that on as its own result.
bool CVThreadGetObjectsForPropPageDeployData::OnObjectEnumerated(const VDBFD& record)
{
    if (IsStopRequested(nullptr))
        return false;
    Sleep(0);
    // Striking the UUID off the map is what marks the object as found. Whatever is left in the map
    // after a successful enumeration is shown as missing.
    m_mapPending.erase(record.uuid);
    auto* row = new CRowFilesForVListCtrlCo(m_usServerId, record.uuid, kez::utils::NarrowToWide(record.name),
                                            record.type, record.size, false);
    row->SetOrAddModifiedBy(static_cast<unsigned short>(record.modifiedBy), false);
    row->SetOrAddDateModified(CTimeVQZA(record.dateModified));
    row->SetOrAddOwnedBy(static_cast<unsigned short>(record.owner), false);
    row->SetOrAddDateCreated(CTimeVQZA(record.dateCreated));
    row->SetOrAddExpirationDate(CTimeVQZA(record.dateExpiration));
    row->SetOrAddCheckedOutBy(static_cast<unsigned short>(record.checkedOutBy), false);
    row->SetOrAddLockedBy(static_cast<unsigned short>(record.lockedBy), false);
    row->SetOrAddAccessRights(record.accessRights);
    row->SetOrAddFolderLinkCount(record.folderLinks);
    row->SetOrAddChecksum(record.checksum);
    row->SetOrAddOriginalFileChecksum(record.GetOriginalFileCheckSum());
    m_vecResult.push_back(row);
    return true;
}

// Collects rows for folders and projects, then for the other objects, then for those not found,
// and posts them in that order. The return value is 0 on every path; success and failure show only
// in the rows. After a stop request nothing more is posted, and the rows collected so far wait for
// the destructor.
DWORD CVThreadGetObjectsForPropPageDeployData::DoProcessing()
{
    DeleteRows();
    if (m_usServerId == 0) {
        AddExplanatoryRow(L"Invalid Server Handle! Object's can't be displayed!");
    } else {
        // The session object belongs to this block and is out of scope before the rows are posted,
        // so copying and posting do not keep it in use.
        CVAcquireWorkerSession acquire(
            m_usServerId, L"CVThreadGetObjectsForPropPageDeployData::DoProcessing: CRowFiles::FillColumns + EnumTree",
            nullptr);
        const CKezDbI* db = acquire.GetSession();
        if (!db) {
            AddExplanatoryRow(L"Unable to connect to Server! Object's can't be displayed!");
        } else {
            // The element is taken by reference because it is set to null once the row has moved
            // to m_vecResult. Without that, a stop before the clear() below would leave the row in
            // both vectors, and the destructor would delete it twice.
            for (CRowFilesForVListCtrlCo*& row : m_vecFoldersProjects) {
                if (IsStopRequested(nullptr))
                    return 0;
                // The object counts as present only if the call succeeds and found is still true
                // afterwards. In any other case the row stays in the list, marked as missing.
                bool found = true;
                if (row->FillColumns(db, kContainerFill, false, &found) && found)
                    AddEmptyFileColumns(*row);
                else
                    MarkRowMissing(*row);
                m_vecResult.push_back(row);
                row = nullptr;
                Sleep(0);
            }
            // Only null pointers are left at this point, so clearing the vector loses no row.
            m_vecFoldersProjects.clear();
            std::vector<CUUID> uuids;
            for (const auto& [uuid, type] : m_mapPending)
                uuids.push_back(uuid);
            int result = -1;
            if (!uuids.empty()) {
                // An exception is turned into the same -1 as a reported failure, so it does not
                // escape from the thread and the rows read so far can still be shown.
                try {
                    // The lambda has no captures; the object comes back through the user data
                    // pointer, which is why this is passed along. A null record ends with false
                    // just as a stop request does.
                    result = db->EnumTree(
                        uuids, CKezDbI::EnumTreeFunction([](const char*, const VDBFD* record, void* userData) {
                            auto* self = static_cast<CVThreadGetObjectsForPropPageDeployData*>(userData);
                            return record && self->OnObjectEnumerated(*record);
                        }),
                        this, kEnumRequest);
                } catch (...) {
                    result = -1;
                }
            } else {
                // With nothing pending the enumeration is skipped and counts as successful. A task
                // of folders alone takes this way and does not get the error row that the starting
                // value of -1 would cause.
                result = 0;
            }
            // This test must come before the result is used. A stopped enumeration has not seen
            // each object, and those still in the map would be declared missing although they were
            // merely not read yet.
            if (IsStopRequested(nullptr))
                return 0;
            if (result == -1) {
                // After a failure it is not known which of the pending objects exist, so none is
                // marked as missing. The message row joins the rows already collected.
                AddExplanatoryRow(L"Error while retrieving object information: " +
                                  CKezDbServerBase::GetErrorStringFromLastDBERROR(acquire.GetSession(), false));
            } else {
                // The stored type and UUID are enough to build a row, so an object that is gone
                // remains visible and can be removed from the task.
                for (const auto& [uuid, type] : m_mapPending) {
                    auto* row = new CRowFilesForVListCtrlCo(m_usServerId, uuid, L"", type, 0, false);
                    AddEmptyFileColumns(*row);
                    MarkRowMissing(*row);
                    m_vecResult.push_back(row);
                }
                m_mapPending.clear();
            }
        }
    }
    if (IsStopRequested(nullptr))
        return 0;
    Sleep(0);
    // Each row is copied for the window, which is why the originals can be deleted right after
    // this call, even if the page has not handled the messages yet.
    PostRowsFromThread(m_vecResult, *this, m_hTarget);
    DeleteRows();
    return 0;
}

// ---- Drop target ----

CKezDropTargetPropPageDeployDataLcObjects::~CKezDropTargetPropPageDeployDataLcObjects() = default;

// Each path returns DROPEFFECT_NONE, also after rows were added, so a source that removes moved
// objects is never told that a move took place. The checks run from cheap to costly: state of the
// page, realtime rules and server come before the dragged rows are loaded.
DROPEFFECT CKezDropTargetPropPageDeployDataLcObjects::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT,
                                                               DROPEFFECT, CPoint)
{
    // Clears the cached drag data on each way out. It is declared before the other locals and so
    // destroyed after them, when the loaded rows are no longer in use.
    struct SReset
    {
        CKezDropTargetPropPageDeployDataLcObjects& target;
        ~SReset() { target.ResetCache(); }
    } reset{*this};

    // The handler serves one particular list: the window must be a list whose parent is this page
    // and which is the page's own object list.
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    auto* page = list ? dynamic_cast<CPropPageDeployData*>(list->GetParent()) : nullptr;
    if (!page || list != &page->GetObjectsList()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return DROPEFFECT_NONE;
    }
    // With an empty text the refusal is silent. In both cases the page is brought forward and its
    // list gets the focus.
    const auto refuse = [page, list](const std::wstring& text) {
        if (!text.empty())
            ShowDropRefusal(text);
        ActivatePage(*page);
        list->SetFocus();
        return DROPEFFECT_NONE;
    };
    if (!list->IsWindowEnabled())
        return DROPEFFECT_NONE;
    // False until the initial load has finished, so dropped rows cannot mix with rows the loader
    // is still posting.
    if (!page->IsAcceptingChanges())
        return refuse(L"Drag'n'drop is not yet possible.\nPlease wait until all the objects are read in!");
    CPropSheetDeploy* sheet = page->GetSheet();
    // A realtime task takes a drop only into an empty list and only a single object. Its type is
    // not tested here: one dropped file passes this block, and AddObjects then ignores it and
    // shows the text about files in realtime tasks.
    if (page->IsScheduledRealtime()) {
        if (sheet->IsViewOnly() || list->GetRowCount() > 0)
            return refuse(L"It is not possible to add new folders/projects to this deploy task because it is "
                          L"scheduled to work in realtime!");
        if (m_files.GetCount(dataObject) > 1)
            return refuse(L"It is not possible to add more than one folder/project to this deploy task because it "
                          L"is scheduled to work in realtime!");
    }
    // The value for "no server" is mapped to 0, and a sheet without a server refuses the drop
    // without a message.
    const std::uint16_t serverId = sheet->m_usServerId == CRowFiles::kNoServer ? 0 : sheet->m_usServerId;
    if (serverId == 0)
        return refuse({});
    if (!m_targetServer.Get(serverId))
        return refuse(L"Checked Server is not available anymore!");
    if (!m_files.ResolveSourceServer(dataObject))
        return refuse(L"Sorry,\nno objects are available anymore for the drop operation!");
    // The whole drag is compared with the sheet's server before its rows are loaded;
    // CheckDroppedRows later compares the rows with one another.
    if (m_files.GetSourceServerId() != serverId)
        return refuse(L"Object from wrong Server!");
    const std::vector<CRow*>& dragged = m_files.LoadAll(dataObject);
    std::vector<const CRow*> listed(list->GetRows().begin(), list->GetRows().end());
    if (const std::wstring refusal = kez::tasks::CheckDroppedRows(listed, dragged); !refusal.empty())
        return refuse(refusal);

    std::vector<std::unique_ptr<CRowFiles>> rows;
    // The cast cannot yield null here. CheckDroppedRows accepts a drop only after
    // AreRowFilesFromOneServer has found that each row is a CRowFiles.
    for (const CRow* row : dragged)
        rows.push_back(std::make_unique<CRowFiles>(*dynamic_cast<const CRowFiles*>(row)));
    {
        CVAcquireWorkerSession acquire(serverId,
                                       L"CKezDropTargetPropPageDeployDataLcObjects::OnDropEx: "
                                       L"CRowFiles::FillColumns",
                                       nullptr);
        // Completing the rows is optional: without a session, or if a row cannot be filled, it is
        // still added with what it has at that point.
        if (const CKezDbI* db = acquire.GetSession()) {
            for (auto& row : rows) {
                const bool container = IsContainerType(row->GetType());
                bool found = true;
                if (row->FillColumns(db, container ? kDropFillContainer : kDropFillFile, true, &found) && found &&
                    container)
                    AddEmptyFileColumns(*row);
            }
        }
    }
    std::vector<CRowFiles*> plain;
    for (auto& row : rows)
        plain.push_back(row.get());
    // AddObjects makes its own copies, so the rows owned by this function may be freed on return.
    // With false for the initial load the sheet is marked as modified.
    page->AddObjects(plain, false, nullptr);
    ActivatePage(*page);
    return DROPEFFECT_NONE;
}

// ---- Page ----

// The row travels with the message: one that never reaches the page (its window went first) is
// deleted by the window layer.
const UINT CPropPageDeployData::m_stcuiAddObject = kez::win::RegisterWindowMessageOwned<CRowFilesForVListCtrlCoIS>(
    L"CPropPageDeployData::m_stcuiAddObject", kez::win::EParamOwner::WParam);
// Carries no pointer, so an undelivered message leaks nothing and plain registration is enough. A
// nonzero WPARAM stands for the initial load.
const UINT CPropPageDeployData::m_stcuiAddObjectsFinished =
    ::RegisterWindowMessageW(L"CPropPageDeployData::m_stcuiAddObjectsFinished");

// Deletion arrives in two ways under the same id: as a notification from the list for the delete
// key, and as a command from the context menu. Both end in OnCommandDelete.
BEGIN_MESSAGE_MAP(CPropPageDeployData, CVPropPageBase)
ON_REGISTERED_MESSAGE(CPropPageDeployData::m_stcuiAddObject, &CPropPageDeployData::OnAddObject)
ON_REGISTERED_MESSAGE(CPropPageDeployData::m_stcuiAddObjectsFinished, &CPropPageDeployData::OnAddObjectsFinished)
ON_COMMAND(CPropPageDeployData::IDC_CB_IS_TO_SEE_ANALYZE, &CPropPageDeployData::OnBnClickedCbIsToSeeAnalyze)
ON_NOTIFY(NM_DBLCLK, CPropPageDeployData::IDC_LC_OBJECTS, &CPropPageDeployData::OnDblclkLcObjects)
ON_NOTIFY(CPropPageDeployData::ID_DELETE, CPropPageDeployData::IDC_LC_OBJECTS,
          &CPropPageDeployData::OnDeleteFromLcObjects)
ON_COMMAND(CPropPageDeployData::ID_DELETE, &CPropPageDeployData::OnCommandDelete)
ON_COMMAND(CPropPageDeployData::ID_OPEN_IN_EXPLORER, &CPropPageDeployData::OnCommandOpenInExplorer)
ON_COMMAND(CPropPageDeployData::ID_PROPERTIES, &CPropPageDeployData::OnCommandShowProperties)
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPropPageDeployData::CPropPageDeployData(CPropSheetDeploy* pSheet, const std::vector<CRowFiles*>* pInitialSelection)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD), m_pInitialSelection(pInitialSelection)
{
    // Only the pointer to the selection is kept. The vector and its rows must live until
    // OnInitDialog, where the rows are copied into the list.
    m_strCaption = L"Data";
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
    if (!pInitialSelection)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the data page needs its initial selection", true);
}

// The page has one source of rows, depending on the constructor used. This pointer too must stay
// valid until OnInitDialog, where the loader's constructor copies what it needs from the vector.
CPropPageDeployData::CPropPageDeployData(CPropSheetDeploy* pSheet, const std::vector<SDeployTaskObject>* pStoredObjects)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD), m_pStoredObjects(pStoredObjects)
{
    m_strCaption = L"Data";
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
    if (!pStoredObjects)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the data page needs the stored objects", true);
}

// Covers a page that goes away without OnDestroy having run. After OnDestroy the thread pointer is
// already null and the call does nothing.
CPropPageDeployData::~CPropPageDeployData()
{
    StopLoaderThread();
}

// May be called repeatedly, because each path that had a thread leaves the pointer null.
void CPropPageDeployData::StopLoaderThread()
{
    if (!m_pThread)
        return;
    // If a running thread does not confirm the stop but can delete itself, it is left to do so and
    // the page only forgets it. Otherwise it is deleted here, and its destructor waits for a
    // thread that is still running, which can hold up the caller.
    if (m_pThread->IsRunning() && !m_pThread->Stop(nullptr, 1) && m_pThread->CanDeleteItself()) {
        m_pThread->SetSelfDeleting();
        m_pThread = nullptr;
        return;
    }
    delete m_pThread;
    m_pThread = nullptr;
}

void CPropPageDeployData::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBase::DoDataExchange(pDX);
}

void CPropPageDeployData::CreateControls()
{
    // LVS_OWNERDATA makes the list window virtual: it stores no items and asks for their text, so
    // the rows held by m_lcObjects are the only copy of the data.
    constexpr DWORD kList = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    CreatePageControl(m_gbObjects, *this, L"Button", kTitleLoading, 0, IDC_GB_OBJECTS, 7, 7, 302, 196);
    CreatePageControl(m_lcObjects, *this, L"SysListView32", L"", kList, IDC_LC_OBJECTS, 14, 19, 288, 177);
    CreatePageControl(m_gbProceed, *this, L"Button", L"Proceed", 0, IDC_GB_PROCEED, 7, 207, 302, 26);
    CreatePageControl(m_cbIsToSeeAnalyze, *this, L"Button", L"Let me see the analyis!", WS_TABSTOP,
                      IDC_CB_IS_TO_SEE_ANALYZE, 14, 218, 200, 10);
}

void CPropPageDeployData::DefineColumns()
{
    // Type and user columns hold ids that are turned into names with the help of the server.
    // Texter and lesser get the same server id, so sorting follows the names that are shown rather
    // than the numbers.
    std::uint16_t serverId = GetSheet() ? GetSheet()->m_usServerId : 0;
    if (serverId == CRowFiles::kNoServer)
        serverId = 0;
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(false));
    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> typeTexter{ADTexterDataTypeNameFromId(serverId)};
    const ADLesser<unsigned short, ADLesserDataTypeNameFromId> typeLesser{ADLesserDataTypeNameFromId(serverId)};
    const ADTexter<unsigned short, ADTexterDataUserNameFromId> userTexter{ADTexterDataUserNameFromId(serverId)};
    const ADLesser<unsigned short, ADLesserDataUserNameFromId> userLesser{ADLesserDataUserNameFromId(serverId)};
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter(L"N/A"));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> expirationTexter(DateTimeTexter(L"none"));
    const ADTexter<unsigned short, ADTexterDataAccess> accessTexter;
    const ADLesser<unsigned short, ADLesserDataAccess> accessLesser;
    using Row = CRowFiles;
    CVListCtrl::ColumnDefinitions columns;
    const auto add = [&columns](std::int32_t id, const wchar_t* title, std::uint32_t width, bool right,
                                const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        columns.emplace_back(id, MakeColumn(id, title, width, right, texter, lesser));
    };
    add(Row::eColName, L"Name", 162, false, plainTexter, nameLesser);
    add(Row::eColSizeAndType, L"Size", 75, true, plainTexter, plainLesser);
    add(Row::eColType, L"Type", 75, false, typeTexter, typeLesser);
    add(Row::eColDateModified, L"Date modified", 115, false, dateTexter, plainLesser);
    add(Row::eColModifiedBy, L"Modified by", 70, false, userTexter, userLesser);
    add(Row::eColDateCreated, L"Date created", 115, false, dateTexter, plainLesser);
    add(Row::eColOwner, L"Owner", 55, false, userTexter, userLesser);
    add(Row::eColCheckedOutBy, L"Checked out by", 90, false, userTexter, userLesser);
    add(Row::eColLockedBy, L"Locked by", 70, false, userTexter, userLesser);
    add(Row::eColAccessRights, L"Access rights (U/G/W)", 80, false, accessTexter, accessLesser);
    add(Row::eColFolderLinks, L"Folder links", 40, true, plainTexter, plainLesser);
    add(Row::eColExpirationDate, L"Date expiration", 115, false, expirationTexter, plainLesser);
    add(Row::eColChecksum, L"Checksum", 160, false, plainTexter, plainLesser);
    add(Row::eColOriginalFileChecksum, L"Original file checksum", 160, false, plainTexter, plainLesser);
    add(Row::eColUUID, L"UUID", 230, false, plainTexter, plainLesser);
    // The columns must be known to the list before any of them can be displayed.
    m_lcObjects.SetColumns(columns);
    // Shows the first 11 of the 15 columns, index 0 for the name up to index 10 for the folder
    // links. Expiration date, both checksums and UUID are defined but not displayed here. The
    // choice goes by position, so a column inserted above shifts which ones appear.
    for (std::size_t i = 0; i < 11; ++i)
        m_lcObjects.DisplayColumn(columns[i].first, false);
}

// Controls, list settings and columns have to exist before the first row arrives, so loading comes
// last. Rows from a selection are added at once; stored objects are left to the loader thread, and
// the page opens with the loading title meanwhile.
BOOL CPropPageDeployData::OnInitDialog()
{
    CreateControls();
    CVPropPageBase::OnInitDialog();
    CPropSheetDeploy* sheet = GetSheet();
    const bool wizard = sheet && sheet->IsWizard();
    // Outside a wizard there is nothing to proceed to, so the lower box is hidden and the page
    // loses the height it took. By the layout in CreateControls the boxes end at 203 and 233, a
    // difference of 30 units, measured here in pixels.
    if (!wizard) {
        RECT proceed{}, objects{};
        m_gbProceed.GetWindowRect(&proceed);
        m_gbObjects.GetWindowRect(&objects);
        m_gbProceed.ShowWindow(SW_HIDE);
        m_cbIsToSeeAnalyze.ShowWindow(SW_HIDE);
        RECT page{};
        GetWindowRect(&page);
        const int shorter = proceed.bottom - objects.bottom;
        if (shorter > 0)
            SetWindowPos(nullptr, 0, 0, page.right - page.left, page.bottom - page.top - shorter,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The anchors follow the change of height above. The lower two controls are anchored only in a
    // wizard, as they are hidden otherwise.
    if (sheet && sheet->IsResizable()) {
        AddAnchor(IDC_GB_OBJECTS, TOP_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_LC_OBJECTS, TOP_LEFT, BOTTOM_RIGHT);
        if (wizard) {
            AddAnchor(IDC_GB_PROCEED, BOTTOM_LEFT, BOTTOM_RIGHT);
            AddAnchor(IDC_CB_IS_TO_SEE_ANALYZE, BOTTOM_LEFT, BOTTOM_RIGHT);
        }
    }
    m_lcObjects.SetExtendedStyle(m_lcObjects.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_lcObjects.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    DefineColumns();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_lcObjects.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);

    // A view-only sheet can still be editable when m_bEditable is set; only the combination of
    // view-only and not editable disables the page and leaves out the drop target.
    const bool existing = sheet && sheet->IsViewOnly();
    const bool editable = !existing || sheet->m_bEditable;
    if (editable) {
        // The result is remembered so that OnDestroy revokes the drop target only if it was
        // registered.
        m_bDropTargetRegistered = RegisterDropTarget(&m_lcObjects, CKezDropTargetPropPageDeployDataLcObjects());
    } else {
        EnableWindow(FALSE);
        for (CWnd* control :
             std::initializer_list<CWnd*>{&m_gbObjects, &m_lcObjects, &m_gbProceed, &m_cbIsToSeeAnalyze})
            control->EnableWindow(FALSE);
    }
    if (m_pInitialSelection) {
        AddObjects(*m_pInitialSelection, true, nullptr);
    } else if (m_pStoredObjects) {
        // Created only now because the loader takes the window handle in its constructor and needs
        // a page that already has its window.
        m_pThread = new CVThreadGetObjectsForPropPageDeployData(this, *m_pStoredObjects);
        int result = 0;
        if (!m_pThread->Start(&result))
            KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"the loader thread did not start", true);
    }
    // A Tavik data sync task may have no objects: its load ends at once. So does an empty
    // selection, which would otherwise leave the page loading for good.
    if ((sheet && sheet->m_bTavikDataSync) || (m_bLoading && m_pInitialSelection && m_pInitialSelection->empty()))
        DoAddObjectsFinished(true);
    return TRUE;
}

BOOL CPropPageDeployData::OnSetActive()
{
    CPropSheetDeploy* sheet = GetSheet();
    if (sheet && sheet->IsWizard()) {
        // The box expresses the opposite of the stored flag: checked means that the analysis is
        // not skipped. The sheet's value is read on each activation.
        m_cbIsToSeeAnalyze.SetCheck(sheet->m_bSkipAnalysis ? BST_UNCHECKED : BST_CHECKED);
        PostWizardButtons(!sheet->m_bSkipAnalysis);
    }
    const BOOL result = CVPropPageBase::OnSetActive();
    // The list gets the focus only once editing is unlocked; while loading, or for good on a
    // locked page, the base class decides.
    if (m_bAcceptingChanges)
        m_lcObjects.SetFocus();
    return result;
}

LRESULT CPropPageDeployData::OnWizardBack()
{
    return CVPropPageBase::OnWizardBack();
}

LRESULT CPropPageDeployData::OnWizardNext()
{
    return CVPropPageBase::OnWizardNext();
}

// With the analysis another page follows, so the button is Next; without it this page is the last
// one and the button is Finish.
void CPropPageDeployData::PostWizardButtons(bool bAnalysis)
{
    if (CPropSheetDeploy* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_BACK | (bAnalysis ? PSWIZB_NEXT : PSWIZB_FINISH));
}

void CPropPageDeployData::OnBnClickedCbIsToSeeAnalyze()
{
    const bool checked = m_cbIsToSeeAnalyze.GetCheck() == BST_CHECKED;
    PostWizardButtons(checked);
    if (CPropSheetDeploy* sheet = GetSheet())
        sheet->m_bSkipAnalysis = !checked;
}

// Asks the schedule page each time instead of keeping a copy, so a change made there counts at
// once. Without a sheet or schedule page the task is taken as not realtime.
bool CPropPageDeployData::IsScheduledRealtime() const
{
    CPropSheetDeploy* sheet = GetSheet();
    const CPropPageDeploySchedule* schedule = sheet ? sheet->m_pPropPageDeploySchedule : nullptr;
    return schedule && schedule->IsRealTime();
}

// DoAddObjectsFinished sets both conditions together when it unlocks the page. Drops, deletion and
// the menu's delete entry depend on this result.
bool CPropPageDeployData::IsAcceptingChanges() const
{
    return m_bAcceptingChanges && m_lcObjects.GetNotifyDeleteKey() == ID_DELETE;
}

int CPropPageDeployData::GetObjectCount() const
{
    return static_cast<int>(m_lcObjects.GetRowCount());
}

// The pointers refer to rows that the list owns, so they must not be kept beyond the next change
// of the list.
std::vector<const CRowFiles*> CPropPageDeployData::GetObjectRows() const
{
    std::vector<const CRowFiles*> rows;
    for (const CRowForVListCtrl* row : m_lcObjects.GetRows())
        if (const auto* file = dynamic_cast<const CRowFiles*>(row))
            rows.push_back(file);
    return rows;
}

// Rows marked as missing are included as well, with the type and UUID they were stored with, so
// saving does not silently drop them.
std::vector<SDeployTaskObject> CPropPageDeployData::GetDeployTaskObjects() const
{
    const CVListCtrl::Rows& rows = m_lcObjects.GetRows();
    std::vector<SDeployTaskObject> objects;
    objects.reserve(rows.size());
    for (const CRowForVListCtrl* row : rows) {
        if (const auto* file = dynamic_cast<const CRowFiles*>(row)) {
            SDeployTaskObject& object = objects.emplace_back();
            object.t = file->GetType();
            object.id = file->GetUUID();
        }
    }
    return objects;
}

std::wstring CPropPageDeployData::GetObjectsBoxTitle() const
{
    std::wstring text;
    m_gbObjects.GetWindowText(text);
    return text;
}

void CPropPageDeployData::AddObjects(const std::vector<CRowFiles*>& rows, bool bInitialLoad,
                                     CVThreadGetObjectsForPropPageDeployData* pThread)
{
    // Nothing is reported for an empty batch: the sheet is not marked as modified, and an initial
    // load is not ended. OnInitDialog handles the latter case itself.
    if (rows.empty())
        return;
    // The posting route lets a worker hand over rows without touching the list control from its
    // own thread. DoAddObjectsFinished then runs when the last message arrives, not here.
    if (pThread) {
        PostRowsFromThread(rows, *pThread, GetSafeHwnd());
        return;
    }
    const bool realtime = IsScheduledRealtime();
    std::size_t added = 0, ignored = 0;
    for (const CRowFiles* source : rows) {
        if (!source)
            continue;
        // Realtime tasks take no files, so these are counted and skipped. Two folders and three
        // files give added = 2 and ignored = 3, and the message names both numbers; with no folder
        // among them the fixed text is shown instead.
        if (realtime && !IsContainerType(source->GetType())) {
            ++ignored;
            continue;
        }
        ++added;
        DoAddObject(MakeListRow(*source));
    }
    if (ignored > 0) {
        const std::wstring text =
            added > 0 ? L"Sorry,\nbut since it is not possible to add file objects to deploy tasks that are scheduled "
                        L"to work in realtime,\nonly the " +
                            std::to_wstring(added) + L" selected folders/projects have been added.\n" +
                            std::to_wstring(ignored) + L" file objects have been ignored!"
                      : std::wstring(kRealtimeFilesIgnored);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    DoAddObjectsFinished(bInitialLoad);
}

// Takes over the row in each case: either the list accepts it, or it is deleted here. Missing rows
// go in through InsertRow and are followed by a repaint of the visible rows, others through
// AddRow.
void CPropPageDeployData::DoAddObject(CRowFilesForVListCtrlCoIS* pRow)
{
    if (!pRow)
        return;
    if (IsRowMarkedMissing(*pRow)) {
        if (!m_lcObjects.InsertRow(pRow, true, false, true, false, 0))
            delete pRow;
        m_lcObjects.RedrawVisibleRows(true);
        return;
    }
    if (!m_lcObjects.AddRow(pRow))
        delete pRow;
}

// Ends a batch of added rows. Only the initial load changes the title and can unlock editing;
// later batches mark the sheet as modified instead, because loading what is already stored is not
// a change by the user.
void CPropPageDeployData::DoAddObjectsFinished(bool bInitialLoad)
{
    if (bInitialLoad) {
        m_bLoading = false;
        CPropSheetDeploy* sheet = GetSheet();
        const bool existing = sheet && sheet->IsViewOnly();
        // In the first two cases neither the delete key nor m_bAcceptingChanges is set here, so
        // drops and deletions are refused after the load as well.
        if (existing && !sheet->m_bEditable) {
            m_gbObjects.SetWindowTextW(kTitleViewMode);
        } else if (existing && IsScheduledRealtime()) {
            m_gbObjects.SetWindowTextW(kTitleRealtime);
        } else {
            m_gbObjects.SetWindowTextW(kTitleReady);
            // Both steps are needed, since IsAcceptingChanges checks the key as well as the flag.
            m_lcObjects.SetNotifyDeleteKey(ID_DELETE);
            m_bAcceptingChanges = true;
        }
    }
    ReEvaluateAfterDoAddObjectOrDoDelete();
    if (!bInitialLoad)
        SetModified(TRUE);
}

// Must run after each change of the rows. The old facts are saved first, and the schedule page
// hears only of those that differ, so it has to start out with the same values as this page.
void CPropPageDeployData::ReEvaluateAfterDoAddObjectOrDoDelete()
{
    const bool oldOnlyFoldersProjects = m_bOnlyFoldersProjects;
    const bool oldOnlyDataUnderRoot = m_bOnlyDataUnderRoot;
    const bool oldMoreThanOneObject = m_bMoreThanOneObject;
    std::vector<const CRow*> rows(m_lcObjects.GetRows().begin(), m_lcObjects.GetRows().end());
    const kez::tasks::SObjectFacts facts = kez::tasks::EvaluateObjectFacts(rows);
    m_bOnlyFoldersProjects = facts.onlyFoldersProjects;
    m_bOnlyDataUnderRoot = facts.onlyDataUnderRoot;
    m_bMoreThanOneObject = facts.moreThanOneObject;
    CPropSheetDeploy* sheet = GetSheet();
    // The facts are already updated here; only passing them on is skipped, because the schedule of
    // a locked sheet is not to change.
    if (!sheet || (sheet->IsViewOnly() && !sheet->m_bEditable))
        return;
    CPropPageDeploySchedule* schedule = sheet->m_pPropPageDeploySchedule;
    if (!schedule) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the deploy sheet has no schedule page", true);
        return;
    }
    if (m_bOnlyFoldersProjects != oldOnlyFoldersProjects)
        schedule->SetDataOnlyFoldersProjects(m_bOnlyFoldersProjects);
    if (m_bOnlyDataUnderRoot != oldOnlyDataUnderRoot) {
        schedule->UpdateSyncOptionsAvailability(m_bOnlyDataUnderRoot);
        // The schedule page may not have a window yet, as pages can be created later than the
        // sheet. The recurring settings are refreshed only if the window exists and the
        // each-setting is enabled.
        if (schedule->GetSafeHwnd() && schedule->IsScheduleEachEnabled())
            schedule->PostTriggerModeSelectionCommonStuffForRecurring(true);
    }
    if (m_bMoreThanOneObject != oldMoreThanOneObject)
        schedule->SetDataMoreThanOneFolderProject(m_bMoreThanOneObject);
}

// Receives the row that the loader released when posting, and is responsible for it from here on.
// A row that comes with an unexpected LPARAM is deleted instead of added.
LRESULT CPropPageDeployData::OnAddObject(WPARAM wParam, LPARAM lParam)
{
    auto* row = reinterpret_cast<CRowFilesForVListCtrlCoIS*>(wParam);
    if (!row || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"an object message without its row", true);
        delete row;
        return 0;
    }
    DoAddObject(row);
    return 0;
}

LRESULT CPropPageDeployData::OnAddObjectsFinished(WPARAM wParam, LPARAM)
{
    DoAddObjectsFinished(wParam != 0);
    return 0;
}

// Starting from -1 makes the search begin at the first item, and a negative result ends it. With
// items 2 and 5 selected, the calls give 2, 5 and -1, so the result is in ascending order.
std::vector<std::uint64_t> CPropPageDeployData::SelectedIndices() const
{
    std::vector<std::uint64_t> indices;
    for (int item = m_lcObjects.GetNextItem(-1, LVNI_SELECTED); item >= 0;
         item = m_lcObjects.GetNextItem(item, LVNI_SELECTED))
        indices.push_back(static_cast<std::uint64_t>(item));
    return indices;
}

// Serves the delete key and the menu, so the permission is checked here and not only when the menu
// is built. No is the default button, which keeps a quick Enter from deleting. DoDelete reads the
// selection again after the question.
void CPropPageDeployData::OnCommandDelete()
{
    if (!IsAcceptingChanges())
        return;
    const std::size_t count = SelectedIndices().size();
    if (count == 0)
        return;
    const std::wstring text =
        L"You are about to delete " + std::to_wstring(count) + L" selected object.\nAre you sure you want to do so?";
    if (AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        SetFocus();
        return;
    }
    DoDelete();
}

void CPropPageDeployData::DoDelete()
{
    CWaitCursor wait;
    const std::vector<std::uint64_t> indices = SelectedIndices();
    if (indices.empty())
        return;
    // The indices are passed as one set. Deleting row by row would shift the rest: once row 2 is
    // gone, the former row 5 is row 4.
    m_lcObjects.DeleteRowsAt(std::set<std::uint64_t>(indices.begin(), indices.end()));
    // Removing the last file or the second row can change the facts, so the schedule page has to
    // be updated just as after adding.
    ReEvaluateAfterDoAddObjectOrDoDelete();
    SetModified(TRUE);
}

void CPropPageDeployData::OnDeleteFromLcObjects(NMHDR*, LRESULT* pResult)
{
    OnCommandDelete();
    if (pResult)
        *pResult = 0;
}

// Deleting works for several rows and for missing ones. Opening and properties need exactly one
// selected row that is not missing, since they refer to an object on the server.
void CPropPageDeployData::GetContextMenuState(bool& bDelete, bool& bOpenInExplorer, bool& bProperties) const
{
    const std::vector<std::uint64_t> selected = SelectedIndices();
    bDelete = !selected.empty() && IsAcceptingChanges();
    const CRowForVListCtrl* only = selected.size() == 1 ? m_lcObjects.GetRowAt(selected.front()) : nullptr;
    bOpenInExplorer = bProperties = only && !IsRowMarkedMissing(*only);
}

void CPropPageDeployData::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd != &m_lcObjects)
        return;
    RECT rect{};
    m_lcObjects.GetWindowRect(&rect);
    // The point is in screen coordinates like the rectangle, whose right and bottom edges no
    // longer belong to the list.
    if (point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom)
        return;
    bool canDelete = false, canOpen = false, canShow = false;
    GetContextMenuState(canDelete, canOpen, canShow);
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const auto state = [](bool enabled) { return MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED); };
    menu.AppendMenu(state(canDelete), ID_DELETE, L"&Delete\tDel");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(state(canOpen), ID_OPEN_IN_EXPLORER, L"Open in &explorer");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(state(canShow), ID_PROPERTIES, L"&Properties...");
    // The default entry is the one that a double click on a row carries out.
    menu.SetDefaultItem(ID_PROPERTIES);
    CPoint cursor;
    GetCursorPos(&cursor);
    // The page is the owner of the menu, so the chosen id comes back as a command through the
    // message map.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CPropPageDeployData::OnDblclkLcObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // The item is negative when the double click hit no row.
    if (activate && activate->iItem >= 0)
        DoShowProperties(activate->iItem);
}

void CPropPageDeployData::OnCommandOpenInExplorer()
{
    const std::vector<std::uint64_t> selected = SelectedIndices();
    if (!selected.empty())
        DoOpenInExplorer(static_cast<int>(selected.front()));
}

void CPropPageDeployData::OnCommandShowProperties()
{
    const std::vector<std::uint64_t> selected = SelectedIndices();
    if (!selected.empty())
        DoShowProperties(static_cast<int>(selected.front()));
}

void CPropPageDeployData::DoShowProperties(int nItem)
{
    auto* row =
        nItem >= 0 ? dynamic_cast<CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(nItem))) : nullptr;
    // The cast also gives null for an index without a suitable row. Missing rows are excluded here
    // again, because a double click does not pass through the menu's checks.
    if (!row || IsRowMarkedMissing(*row))
        return;
    std::wstring name = row->GetName().GetText();
    // A row can have an empty name, in which case the name is fetched from the server. The user is
    // told whether the server is gone or the object seems not to exist; both end the command.
    if (name.empty()) {
        CKezDbServer* server = CKezDbServers::Instance()->GetServer(row->GetServerIndex());
        if (!server) {
            ::MessageBoxW(nullptr, L"The server is not available anymore!", L"Error", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        name = server->GetName(row->GetUUID());
        if (name.empty()) {
            AfxMessageBox(L"The properties of this object cannot be displayed,\nbecause it seems to not exist anymore!",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main)
        return;
    main->ShowProperties(AfxGetMainWnd(), row->GetUUID(), name, row->GetType(), row->GetServerIndex(),
                         row->GetSizeAndType().m_ui64Size);
}

void CPropPageDeployData::DoOpenInExplorer(int nItem)
{
    auto* row =
        nItem >= 0 ? dynamic_cast<CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(nItem))) : nullptr;
    if (!row || IsRowMarkedMissing(*row))
        return;
    const std::uint16_t serverId = row->GetServerIndex();
    std::vector<CRowFiles> links;
    CRowFiles::SFolderLinksOptions options;
    // For a folder or project only the parent is wanted. A file may be linked in several folders,
    // and the first one returned is opened.
    options.parentOnly = IsContainerType(row->GetType());
    CRowFiles::GetFolderLinks(serverId, row->GetUUID(), links, options);
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // Opening needs a known folder, the main window with its explore frame, and a server that is
    // still available; if one of these is absent, nothing happens and no message appears.
    if (links.empty() || !main || !main->GetExploreFrame() || !CKezDbServers::Instance()->GetServer(serverId))
        return;
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(
        CVExploreFrame::GetViewServersAndFolders(main->GetExploreFrame()));
    // The folder is what gets selected in the tree; the UUID of the row itself goes along as the
    // last argument.
    if (tree)
        tree->SelectFolderOrProject(serverId, links.front().GetUUID(), nullptr, row->GetUUID());
}

bool CPropPageDeployData::Validate()
{
    if (m_lcObjects.GetRowCount() > 0)
        return true;
    CPropSheetDeploy* sheet = GetSheet();
    CPropPageDeploySchedule* schedule = sheet ? sheet->m_pPropPageDeploySchedule : nullptr;
    // A task that syncs Tavik data is valid without objects; any other task needs at least one
    // row.
    if (schedule && schedule->IsToSyncTavikData())
        return true;
    // The page is activated first, because a control on a hidden page cannot usefully take the
    // focus.
    if (sheet)
        sheet->SetActivePage(this);
    m_lcObjects.SetFocus();
    AfxMessageBox(L"There is no data to deploy.\nPlease drag and drop files and/or folder into the list.", MB_OK);
    return false;
}

void CPropPageDeployData::OnDestroy()
{
    // The loader is stopped first, while the window it posts to still exists. The drop target is
    // then revoked before the base class handles the destruction, and clearing the flag prevents a
    // second revocation.
    StopLoaderThread();
    if (m_bDropTargetRegistered)
        RevokeDropTarget(&m_lcObjects);
    m_bDropTargetRegistered = false;
    CVPropPageBase::OnDestroy();
}
