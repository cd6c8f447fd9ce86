/*
 * Shows the properties of rows from an archive in a modeless sheet and plugs that sheet into the
 * shell's seam. Display checks its input, builds the sheet with its pages and creates the window;
 * OnInitDialog then queues the first job, for the property record. Answers return as a registered
 * window message to OnJobMessage, which stores or forwards them to the pages, while pages ask for
 * more through the Request methods. A count of queued jobs and a few state bits tie requests to
 * answers. Page makers can be replaced per slot, which affects sheets built afterwards.
 */
#include "gui/archiveprops/PropSheetArchiveFile.h"

#include "base/abstractdata/ArchiveRowTexts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/abstractdata/VJobMessageArchiveGotReferences.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetFileLinksAndRef.h"
#include "base/archives/VJobArchiveGetFileProp.h"
#include "base/archives/VJobArchiveGetFileTokens.h"
#include "base/archives/VJobArchiveGetReferences.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/WinApp.h"

#include <QWidget>

using kez::archiveprops::EArchiveFilePage;

namespace {

// Windows gives the same id to everyone who registers the same string, so this text must stay
// identical to the one the sender of the job messages registers; otherwise no answer reaches the
// sheet.
const UINT s_uiMessageArchiveJob = ::RegisterWindowMessageW(L"CVArchivesInterface::m_stcuiMessage");

// This value is not passed to the references job; it is only compared in IsOwnJob, so it has to
// equal the type that job reports when it ends. The link and token values below are handed to
// their jobs' constructors.
constexpr std::uint32_t kJobReferences = 11;
constexpr std::uint32_t kJobFileLinksAndRef = 13;
constexpr std::uint32_t kJobFileProp = CVJobArchiveGetFileProp::kJobType;
constexpr std::uint32_t kJobFileTokens = 17;
constexpr std::uint32_t kTokenBatch = 100;
// The row settings of the reference walk: the type filter and the columns of its rows.
constexpr std::uint16_t kReferencesTypeFilter = 4;
constexpr std::uint32_t kReferencesColumns = 2051;

constexpr wchar_t kDefaultTitle[] = L"Archive file properties";

// The path as given, also when it cannot be built.
std::wstring PathText(const SFilePathParts& path)
{
    // When no full path can be built, the pieces are joined by hand so that a message can still
    // name the archive: folder "C:/a", name "b" and extension "kez" give "C:/a/b.kez". An empty
    // folder adds no slash and an empty extension no dot.
    std::wstring text = path.GetFullPath();
    if (!text.empty())
        return text;
    text = path.m_Folder;
    if (!text.empty() && text.back() != L'/')
        text += L'/';
    text += path.m_Name;
    if (!path.m_Extension.empty())
        text += L'.' + path.m_Extension;
    return text;
}

// The base sheet's constructor takes non-const CRow pointers, so the const is cast away here.
// Order, length and null entries are kept.
std::vector<CRow*> RowList(const std::vector<const CRowFiles*>& rows)
{
    std::vector<CRow*> list;
    list.reserve(rows.size());
    for (const CRowFiles* row : rows)
        list.push_back(const_cast<CRowFiles*>(row));
    return list;
}

// Limits the end messages that lower the pending count to the four job types this sheet queues. A
// job type added to the sheet must be added here too, or its end is ignored and the count never
// returns to zero.
bool IsOwnJob(std::uint32_t jobType)
{
    return jobType == kJobFileProp || jobType == kJobReferences || jobType == kJobFileLinksAndRef ||
           jobType == kJobFileTokens;
}

kez::archiveprops::ArchiveFilePageMaker DefaultMakerOf(EArchiveFilePage page)
{
    using namespace kez::archiveprops;
    switch (page) {
    case EArchiveFilePage::General:
        return &NewArchiveFilePageGeneral;
    case EArchiveFilePage::Keywords:
        return &NewArchiveFilePageKeywords;
    case EArchiveFilePage::RefsAndLinks:
        return &NewArchiveFilePageRefsAndLinks;
    case EArchiveFilePage::TotalFileSize:
        return &NewArchiveFilePageTotalFileSize;
    case EArchiveFilePage::Content:
        return &NewArchiveFilePageContent;
    case EArchiveFilePage::History:
        return &NewArchiveFilePageHistory;
    case EArchiveFilePage::Availability:
        return &NewArchiveFilePageAvailability;
    case EArchiveFilePage::AssignedAddOns:
        return &NewArchiveFilePageAssignedAddOns;
    }
    // Reached only by a value that is none of the enumerators, so a caller gets a callable maker
    // in every case.
    return &NewArchiveFilePageGeneral;
}

// A local static is built on first use, so a maker can be replaced even during the start-up of
// other static objects.
std::map<EArchiveFilePage, kez::archiveprops::ArchiveFilePageMaker>& ReplacedMakers()
{
    static std::map<EArchiveFilePage, kez::archiveprops::ArchiveFilePageMaker> makers;
    return makers;
}

kez::archiveprops::ArchiveFilePageMaker MakerOf(EArchiveFilePage page)
{
    const auto found = ReplacedMakers().find(page);
    return found != ReplacedMakers().end() ? found->second : DefaultMakerOf(page);
}

// The shell's seam receives the address of this object, hence its static lifetime. g_replaced
// holds what the seam contained before and has meaning only while g_installed is true.
kez::archiveprops::CArchiveFileProperties g_properties;
kez::shell::IArchiveFileProperties* g_replaced = nullptr;
bool g_installed = false;

} // namespace

// The archive job id is known only at run time, so it needs the registered-message entry, which
// refers to the variable; the distribute message is a constant and uses the ordinary one.
BEGIN_MESSAGE_MAP(CVPropSheetArchiveFile, CDlgPropertySheet)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(s_uiMessageArchiveJob, &CVPropSheetArchiveFile::OnArchiveJobMessage)
ON_MESSAGE(CVPropSheetArchiveFile::WM_DISTRIBUTE_REFERENCES, &CVPropSheetArchiveFile::OnDistributeReferences)
END_MESSAGE_MAP()

CVPropSheetArchiveFile* CVPropSheetArchiveFile::Display(const SFilePathParts* archive,
                                                        const std::vector<const CRowFiles*>& rows,
                                                        const std::wstring& title, CWnd* parent, UINT selectPage)
{
    if (!SFilePathParts::IsValid(archive, true)) {
        const std::wstring text = L"Sorry,\nthe archive '" + (archive ? PathText(*archive) : std::wstring()) +
                                  L"' is not a valid archive.\n\nThe properties cannot be displayed.";
        AfxMessageBox(text.c_str(), MB_OK);
        return nullptr;
    }
    // One non-null row is enough to go on; a list that is empty or holds only nulls ends with the
    // message.
    bool any = false;
    for (const CRowFiles* row : rows)
        any = any || row != nullptr;
    if (!any) {
        AfxMessageBox(L"Sorry,\nno object available for displaying its properties.", MB_OK);
        return nullptr;
    }
    auto* sheet = new CVPropSheetArchiveFile(*archive, rows, title, parent, selectPage);
    // The base may end up with no rows in spite of the check above. No window exists yet, so a
    // plain delete is right here.
    if (sheet->m_vecRows.empty()) {
        delete sheet;
        return nullptr;
    }
    // Both results matter: a sheet can have its window and still be refused through m_bLoadFailed,
    // which is why the clean-up below asks for the window handle instead of relying on created.
    const bool created = sheet->Create(parent ? parent : AfxGetMainWnd(), kStyle) != FALSE;
    if (!created || sheet->m_bLoadFailed) {
        // With a window the sheet goes with it; without one it is deleted here.
        if (sheet->GetSafeHwnd()) {
            sheet->CDialog::EndDialog(IDCANCEL);
            sheet->DestroyWindow();
        } else {
            delete sheet;
        }
        return nullptr;
    }
    // kStyle does not contain WS_VISIBLE, so the sheet stays hidden until this call, after the
    // failure checks.
    sheet->ShowWindow(SW_SHOW);
    return sheet;
}

// A null row becomes a list with one null entry, which Display answers with its "no object
// available" message.
CVPropSheetArchiveFile* CVPropSheetArchiveFile::DisplayRow(const SFilePathParts* archive, const CRowFiles* row,
                                                           const std::wstring& title, CWnd* parent, UINT selectPage)
{
    return Display(archive, std::vector<const CRowFiles*>{row}, title, parent, selectPage);
}

CVPropSheetArchiveFile::CVPropSheetArchiveFile(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows,
                                               const std::wstring& title, CWnd* parent, UINT selectPage)
    : CDlgPropertySheet(parent, title.empty() ? std::wstring(kDefaultTitle) : title, RowList(rows), 0, selectPage),
      m_Archive(archive)
{
    // Runs in the body because the makers receive this sheet: by now the base has its rows and the
    // members are initialised. HasFileProp is still false, so a page cannot read the record while
    // it is being made.
    AddPages();
}

CVPropSheetArchiveFile::~CVPropSheetArchiveFile() = default;

// Several rows get the General page alone. One folder or project gets General and AssignedAddOns,
// and one row of another type gets all eight pages, provided no maker answers null.
void CVPropSheetArchiveFile::AddPages()
{
    m_uiState = 0;
    AddArchivePage(EArchiveFilePage::General);
    if (m_vecRows.size() > 1)
        return;
    const unsigned short type = m_vecRows.empty() ? 0 : m_vecRows.front()->GetType();
    if (type != CRowFiles::kTypeFolder && type != CRowFiles::kTypeProject)
        for (EArchiveFilePage page :
             {EArchiveFilePage::Keywords, EArchiveFilePage::RefsAndLinks, EArchiveFilePage::TotalFileSize,
              EArchiveFilePage::Content, EArchiveFilePage::History, EArchiveFilePage::Availability})
            AddArchivePage(page);
    AddArchivePage(EArchiveFilePage::AssignedAddOns);
}

void CVPropSheetArchiveFile::AddArchivePage(EArchiveFilePage page)
{
    // A maker may answer null to leave its page out. The slot then has no map entry, and later
    // lookups give null. The map only refers to the pages and must not delete them.
    CDlgPropertyPageBase* made = MakerOf(page)(*this);
    if (!made)
        return;
    CTreePropSheetEx::AddPage(made);
    m_mapPages[page] = made;
}

CDlgPropertyPageBase* CVPropSheetArchiveFile::GetArchivePage(EArchiveFilePage page) const
{
    const auto found = m_mapPages.find(page);
    return found == m_mapPages.end() ? nullptr : found->second;
}

// A replaced maker may deliver a page without the sheet-page interface. The cast then gives null,
// as it does for an empty slot, so callers must test the result.
kez::archiveprops::IArchiveFileSheetPage* CVPropSheetArchiveFile::SheetPage(EArchiveFilePage page) const
{
    return dynamic_cast<kez::archiveprops::IArchiveFileSheetPage*>(GetArchivePage(page));
}

BOOL CVPropSheetArchiveFile::OnInitDialog()
{
    const BOOL result = CDlgPropertySheet::OnInitDialog();
    std::vector<const CRowFiles*> rows(m_vecRows.begin(), m_vecRows.end());
    // The job needs the window handle as the address for its answers, so it cannot be queued from
    // the constructor.
    const CVJobArchiveGetFileProp job(m_Archive, GetSafeHwnd(), nullptr, rows);
    // Shown before queuing, because QueueJob hides the progress window again when the job is
    // refused; in the opposite order a refusal would leave it open. The Request methods keep the
    // same order.
    ShowProgress(L"get file properties");
    QueueJob(job);
    return result;
}

void CVPropSheetArchiveFile::OnDestroy()
{
    // Not the base's: this sheet is not in the main frame's register of server sheets.
    TreePropSheet::CTreePropSheetEx::OnDestroy();
}

// Callers pass a local or temporary job that lives only until their statement or function ends, so
// AddJob must not rely on the pointer afterwards. Only an accepted job is counted. After a refusal
// the progress window is left alone if earlier jobs are pending, since their end messages will
// hide it.
bool CVPropSheetArchiveFile::QueueJob(const CVJobArchive& job)
{
    CVArchivesInterface* archives = CVArchivesInterface::GetInstance();
    if (!archives || !archives->AddJob(&job)) {
        if (m_nPendingJobs == 0)
            HideProgress();
        return false;
    }
    ++m_nPendingJobs;
    return true;
}

bool CVPropSheetArchiveFile::RequestReferences(EArchiveFilePage from, const CUUID& object)
{
    if (from != EArchiveFilePage::TotalFileSize)
        return false;
    // Set before either path, because DistributeReferences does nothing without this bit.
    m_uiState |= eReferencesAsked;
    if (m_pReferences) {
        // Posted rather than called, so the page's request returns before its OnReferenceChildren
        // is called, just as with an answer from a job.
        PostMessage(WM_DISTRIBUTE_REFERENCES, 0, 0);
        return true;
    }
    ShowProgress(L"get references");
    QueueJob(CVJobArchiveGetReferences(m_Archive, GetSafeHwnd(), nullptr, {object}, kReferencesColumns,
                                       kReferencesTypeFilter));
    return true;
}

bool CVPropSheetArchiveFile::RequestFileLinksAndRef(const CUUID& object)
{
    ShowProgress(L"get file-links and references");
    QueueJob(CVJobArchiveGetFileLinksAndRef(m_Archive, kJobFileLinksAndRef, GetSafeHwnd(), nullptr, false, {object}));
    return true;
}

// The object is taken from the stored property record, so a page should ask only once HasFileProp
// is true; before that m_Prop holds just its initial values.
bool CVPropSheetArchiveFile::RequestFileTokens(std::uint32_t unit)
{
    ShowProgress(L"get file-tokens");
    QueueJob(CVJobArchiveGetFileTokens(m_Archive, kJobFileTokens, GetSafeHwnd(), nullptr, {m_Prop.m_Uuid}, unit,
                                       kTokenBatch));
    return true;
}

bool CVPropSheetArchiveFile::SelectInArchivesView(const CUUID& object, const CUUID& container)
{
    kez::shell::GetArchiveObjectSelector().SelectInArchive(m_Archive.GetFullPath(), object, container);
    return false;
}

bool CVPropSheetArchiveFile::ShowProgress(const std::wstring& text, bool show)
{
    if (!show)
        return HideProgress();
    return CDlgPropertySheet::ShowProgress(text.empty() ? std::wstring(L"Processing archive") : text, true) != FALSE;
}

bool CVPropSheetArchiveFile::HideProgress()
{
    return CDlgPropertySheet::HideProgress() != FALSE;
}

LRESULT CVPropSheetArchiveFile::OnArchiveJobMessage(WPARAM wParam, LPARAM)
{
    OnJobMessage(reinterpret_cast<CVJobMessage*>(wParam));
    return 0;
}

LRESULT CVPropSheetArchiveFile::OnDistributeReferences(WPARAM, LPARAM)
{
    DistributeReferences();
    return 0;
}

void CVPropSheetArchiveFile::OnJobMessage(CVJobMessage* pMessage)
{
    // Ownership is taken first, so the message is deleted on every path, including unknown types.
    // The type number selects the case and the dynamic_cast confirms the class; a mismatch is
    // dropped.
    std::unique_ptr<CVJobMessage> message(pMessage);
    if (!message)
        return;
    switch (message->m_uiMessageType) {
    case CVJobMessageArchiveFileProp::kMessageType:
        if (const auto* prop = dynamic_cast<const CVJobMessageArchiveFileProp*>(message.get()))
            StoreFileProp(prop->m_Prop);
        break;
    case CVJobMessageArchiveGotReferences::kMessageType:
        if (dynamic_cast<CVJobMessageArchiveGotReferences*>(message.get())) {
            // The cast is tested before release, so a message of another class remains owned and
            // is deleted. The new answer replaces and frees the previous one.
            m_pReferences.reset(static_cast<CVJobMessageArchiveGotReferences*>(message.release()));
            m_uiState |= eGotReferences;
            DistributeReferences();
        }
        break;
    case CVJobMessageArchiveGotFileLinksAndRef::kMessageType:
        if (const auto* links = dynamic_cast<const CVJobMessageArchiveGotFileLinksAndRef*>(message.get()))
            if (auto* page = SheetPage(EArchiveFilePage::RefsAndLinks))
                page->OnFileLinksAndRef(*links);
        break;
    case CVJobMessageArchiveGotFileTokens::kMessageType:
        if (const auto* tokens = dynamic_cast<const CVJobMessageArchiveGotFileTokens*>(message.get()))
            if (auto* page = SheetPage(EArchiveFilePage::Content))
                page->OnFileTokens(*tokens);
        break;
    case CVJobMessageArchiveLoadAllFinished::kMessageType:
        if (const auto* load = dynamic_cast<const CVJobMessageArchiveLoadAllFinished*>(message.get()))
            LoadFailed(load->m_uiResult);
        // Returns without the HideProgress at the end: LoadFailed hides the window itself when
        // there is a failure to tell, and after a successful load the data is still to come.
        return;
    // Type 0 is handled as the end of a job, with the job type telling whose. It carries no data
    // and only settles the count.
    case 0:
        if (IsOwnJob(message->m_uiJobType))
            JobFinished(*message);
        return;
    default:
        return;
    }
    HideProgress();
}

void CVPropSheetArchiveFile::StoreFileProp(const SArchiveFileProp& prop)
{
    m_Prop = prop;
    // Only the first row is brought up to date, and before the pages are told, so they find the
    // new values in it.
    if (!m_vecRows.empty() && m_vecRows.front()) {
        CRowFiles& row = *m_vecRows.front();
        SetArchiveTypeNameText(row, m_Prop.m_TypeName);
        SetArchiveOwnerText(row, m_Prop.m_OwnerName);
        row.SetOrAddDateCreated(CTimeVQZA(m_Prop.m_i64Created));
        if (row.HasColumn(CRowFiles::eColName)) {
            // The text is copied before SetColumn replaces the column it came from. The name stays
            // the same; only the type number stored with it changes.
            const std::wstring name = row.GetName().GetText();
            row.SetColumn(CRowFiles::eColName, CTextWithUShort(m_Prop.m_usType, name));
        }
        row.SetOrAddChecksum(m_Prop.m_Crc);
        row.SetSize(m_Prop.m_ui64Size);
    }
    // Set before the loop, so HasFileProp already answers true inside each page's
    // OnFileProperties.
    m_uiState |= eGotFileProp;
    for (EArchiveFilePage page :
         {EArchiveFilePage::General, EArchiveFilePage::RefsAndLinks, EArchiveFilePage::TotalFileSize,
          EArchiveFilePage::Keywords, EArchiveFilePage::History, EArchiveFilePage::AssignedAddOns})
        if (auto* target = SheetPage(page))
            target->OnFileProperties();
}

bool CVPropSheetArchiveFile::DistributeReferences()
{
    // An answer nobody has asked for stays stored until a request sets the bit. A second
    // distribute message for the same request finds the bit cleared and does nothing.
    if (!m_pReferences || (m_uiState & eReferencesAsked) == 0)
        return false;
    if (auto* page = SheetPage(EArchiveFilePage::TotalFileSize))
        for (const auto& [uuid, node] : m_pReferences->m_mapRoots)
            if (node)
                page->OnReferenceChildren(node->m_setReferenced);
    // Clears the request but keeps the answer: 0x2003 becomes 0x3, so the property and reference
    // bits survive and a later request is served from the stored copy.
    m_uiState &= ~eReferencesAsked;
    return true;
}

void CVPropSheetArchiveFile::JobFinished(const CVJobMessage&)
{
    // Guards against an end message without a counted job, which would otherwise make the count
    // negative and keep the test for zero below from matching.
    if (m_nPendingJobs > 0)
        --m_nPendingJobs;
    // A job that could not answer leaves no progress window behind.
    if (m_nPendingJobs == 0)
        HideProgress();
}

void CVPropSheetArchiveFile::LoadFailed(std::uint32_t result)
{
    // Success and cancelling are not failures to report. Several jobs can fail on the same
    // archive, so the user is told once per sheet.
    if (result == CVJobMessageArchiveLoadAllFinished::eLoaded ||
        result == CVJobMessageArchiveLoadAllFinished::eCancelled || m_bLoadFailureTold)
        return;
    // Set before the message box, which dispatches messages while it is open: another job's
    // failure arriving meanwhile would otherwise open a second box.
    m_bLoadFailureTold = true;
    HideProgress();
    // The default text covers every result code that has no wording of its own below.
    std::wstring reason = L"The archive cannot be read; it may be damaged or protected.";
    if (result == CVJobMessageArchiveLoadAllFinished::eNotFound)
        reason = L"The archive file was not found.";
    else if (result == CVJobMessageArchiveLoadAllFinished::eInUse)
        reason = L"The archive file is in use.";
    const std::wstring text = L"Sorry,\nthe archive '" + PathText(m_Archive) + L"' could not be loaded.\n\nReason:\n" +
                              reason + L"\n\nThe properties cannot be displayed completely.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

namespace kez::archiveprops {

bool CArchiveFileProperties::DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title,
                                        CWnd* parent)
{
    // The seam passes no start page, so the sheet opens with the default selectPage of 0. False
    // means that no sheet was opened.
    return CVPropSheetArchiveFile::DisplayRow(&archive, &row, title, parent) != nullptr;
}

bool CArchiveFileProperties::Display(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows,
                                     const std::wstring& title, CWnd* parent)
{
    return CVPropSheetArchiveFile::Display(&archive, rows, title, parent) != nullptr;
}

ArchiveFilePageMaker SetArchiveFilePageMaker(EArchiveFilePage page, ArchiveFilePageMaker maker)
{
    // Answers the maker in effect, which is the page's own one if none was replaced, so it is not
    // null. Passing it back later restores the earlier behaviour. Open sheets keep the pages they
    // have.
    const ArchiveFilePageMaker previous = MakerOf(page);
    if (maker)
        ReplacedMakers()[page] = maker;
    else
        ReplacedMakers().erase(page);
    return previous;
}

void InstallArchiveFileProperties()
{
    // Without this check a second call would save this sheet's own object as the replaced one, and
    // removing would put it back into the seam.
    if (g_installed)
        return;
    g_replaced = kez::shell::SetArchiveFileProperties(&g_properties);
    g_installed = true;
}

void RemoveArchiveFileProperties()
{
    if (!g_installed)
        return;
    // Puts back what the seam held at installation, which may be null. Anything set there in
    // between is overwritten.
    kez::shell::SetArchiveFileProperties(g_replaced);
    g_replaced = nullptr;
    g_installed = false;
}

} // namespace kez::archiveprops
