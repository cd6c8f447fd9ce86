/*
 * Carries rows of files, keywords, templates and archives over the clipboard as byte streams, and
 * reads dropped files from a drop handle. Each object owns its rows. A stream is a header followed
 * by rows, and can be rendered as the header (lindex 1), the header and first row (2) or the
 * whole. Reading fills a fresh object of the same class and moves it into the caller's object only
 * on success, so a bad stream leaves the caller's data alone. The order of fields written and read
 * must stay the same on both sides.
 */
#include "gui/controls/ClipboardObjects.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QIcon>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <optional>

namespace ClipboardUtility {

namespace {

// The fewest bytes a row of each kind takes: a file row its server text and column count,
// the others their column count.
constexpr std::size_t kMinFileRowBytes = 5;
constexpr std::size_t kMinRowBytes = 4;
// The most a stream reserves ahead from the size of its first row.
constexpr std::size_t kMaxReservedBytes = 64u * 1024u * 1024u;
// Rows written between two flushes of an archive that has a sink.
constexpr std::size_t kRowsPerFlush = 1024;

// Registered during static initialisation so that every process that links this library
// numbers the formats alike.
const CLIPFORMAT g_cfKezFiles = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"KezFiles"));
const CLIPFORMAT g_cfKezKeywords = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"KezKeywords"));
const CLIPFORMAT g_cfKezArchives = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"KezArchives"));
const CLIPFORMAT g_cfKezAddOnTemplates = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"KezAddOnTemplates"));
const CLIPFORMAT g_cfArchiveCompare = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"ArchiveCompare"));

// Refuses a row count that the remaining bytes cannot hold, before memory is reserved for it. With
// 1000 bytes left and at least 5 per row, 200 rows pass and 201 throw. Dividing the bytes, instead
// of multiplying the count, keeps a huge count from overflowing.
void CheckRowCount(const CArchive& ar, std::uint64_t count, std::size_t minRowBytes)
{
    if (count > ar.BytesLeft() / minRowBytes)
        throw CArchiveException(CArchiveException::endOfFile);
}

// Stamps of row changes, unique in the process, so that counters moved or copied with
// another object's rows never pass for this object's.
std::uint64_t NextRowsVersion()
{
    static std::atomic<std::uint64_t> s_version{0};
    return ++s_version;
}

std::span<const std::uint8_t> BytesOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Creates an object of the runtime class of the one given, which may be more derived than T. The
// caller owns the result; when the class cannot be created or is no T, the result is null and
// whatever was made is deleted.
template <class T> T* MakeEmptyLike(const CObject& object)
{
    std::unique_ptr<CObject> made(object.GetRuntimeClass()->CreateObject());
    T* typed = dynamic_cast<T*>(made.get());
    if (typed)
        made.release();
    return typed;
}

// Runs one read over bytes into a fresh object of object's class and hands the result
// over only when the whole read succeeded.
template <class T, class Reader> bool ReadInto(std::span<const std::uint8_t> bytes, T& object, Reader read)
{
    if (bytes.size() > kMaxStreamBytes)
        return false;
    std::unique_ptr<T> fresh(MakeEmptyLike<T>(object));
    if (!fresh)
        return false;
    // A truncated stream and a lack of memory both end as false, and the half-read object dies
    // with its unique_ptr. Exceptions of other types pass through to the caller.
    try {
        CArchive ar(bytes);
        read(*fresh, ar);
    } catch (const CArchiveException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return object.MoveFrom(*fresh);
}

bool CheckFormat(COleDataObject& dataObject, const CClipboardObject& object, bool checkFormat)
{
    if (!checkFormat)
        return true;
    // A format number of 0 means that there is no registered format to look for, so the check
    // fails. With checkFormat off, not even that is tested.
    const CLIPFORMAT format = object.GetClipboardFormat();
    return format != 0 && dataObject.IsDataAvailable(format);
}

bool ReadObject(COleDataObject& dataObject, CClipboardObject& object)
{
    // External files have no byte stream of their own. Their Serialize reads the drop handle and
    // ignores its archive, so an empty one is passed.
    if (auto* files = dynamic_cast<CClipboardExternalFiles*>(&object)) {
        HDROP drop = dataObject.GetGlobalData(CF_HDROP);
        if (!drop)
            return false;
        files->SetDropList(drop);
        CArchive unused(std::span<const std::uint8_t>{});
        files->Serialize(unused);
        return true;
    }
    auto* kez = dynamic_cast<CClipboardKezObjectBase*>(&object);
    if (!kez)
        return false;
    // The -1 asks for the whole rendering, header and all rows.
    const std::optional<QByteArray> bytes = dataObject.GetData(object.GetClipboardFormat());
    return bytes && ReadFromBytes(BytesOf(*bytes), *kez, -1);
}

// Header (lindex 1) or header and first row (2): asks for the partial rendering first
// and, from a source that cached only the whole rendering, for that.
bool ReadPartial(COleDataObject& dataObject, CClipboardKezObjectBase& object, LONG lindex)
{
    std::optional<QByteArray> bytes;
    if (object.UseDelayedRendering()) {
        FORMATETC request;
        request.cfFormat = object.GetClipboardFormat();
        request.lindex = lindex;
        bytes = dataObject.GetData(request.cfFormat, &request);
    }
    // The whole rendering will do here because it starts with the same header, followed by the
    // first row. The reader stops after the part that lindex names and leaves the remaining bytes
    // unread.
    if (!bytes)
        bytes = dataObject.GetData(object.GetClipboardFormat());
    return bytes && ReadFromBytes(BytesOf(*bytes), object, lindex);
}

// The progress window of a long files copy or paste: shown after a second, its text
// renewed at every hundredth row and at most once a second. Only the GUI thread of a
// running application shows one.
class CFilesProgress
{
public:
    // The window thread is started only once the work has gone on for a while, with the
    // rest of the delay, so short copies cost no thread and the window still shows after
    // a second.
    static constexpr int kDelayMs = 1000;
    static constexpr int kOpenAfterMs = 200;

    CFilesProgress(bool storing, UINT total) : m_storing(storing), m_total(total), m_start(Clock::now())
    {
        m_enabled = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && kez::ui::IsUiThread();
    }
    // Runs as well when a row throws in the middle of a read, so the window does not stay open.
    ~CFilesProgress()
    {
        if (m_handle)
            CloseProgressWindow(m_handle);
    }
    CFilesProgress(const CFilesProgress&) = delete;
    CFilesProgress& operator=(const CFilesProgress&) = delete;

    // Called ahead of each row; the result says whether this row renews the window and must be
    // handed on to After for the same row. The text is thus set before the row's work and the
    // position after it.
    bool Before(UINT row)
    {
        if (!m_handle && !Open(row))
            return false;
        if (!IsProgressUpdateDue(m_handle, row, 100, 1))
            return false;
        SetProgressText(m_handle, L"Object " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(row)) + L" of " +
                                      KezUtilities::FormatNumber(static_cast<std::uint64_t>(m_total)));
        return true;
    }
    void After(UINT row, bool due)
    {
        if (due)
            SetProgressPos(m_handle, static_cast<int>(row));
    }

private:
    using Clock = std::chrono::steady_clock;

    bool Open(UINT row)
    {
        // The clock is read at every hundredth row alone, which keeps the cost per row low.
        if (!m_enabled || row % 100 != 0)
            return false;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
        if (elapsed < kOpenAfterMs)
            return false;
        // One attempt is made per copy or paste: if the window fails to open, later rows do not
        // try again.
        m_enabled = false;
        const std::wstring caption =
            GetApplicationName() + L" - " +
            (m_storing ? L"Placing objects to the clipboard..." : L"Retrieving objects from the clipboard");
        // The time already spent is taken off the delay: when the work has run for 350 ms, the
        // window is opened with a delay of 650 ms.
        m_handle =
            OpenProgressWindow(caption, nullptr, m_total, false, static_cast<int>(kDelayMs - elapsed), QIcon(), true);
        return m_handle != nullptr;
    }

    bool m_storing;
    UINT m_total;
    Clock::time_point m_start;
    bool m_enabled = false;
    SProgressWindowHandle* m_handle = nullptr;
};

// An object that is already attached is kept, so several reads in a row look at the same data, and
// data that did not come from the clipboard can be read the same way.
bool AttachIfNeeded(COleDataObject& dataObject)
{
    return dataObject.IsAttached() || dataObject.AttachClipboard();
}

} // namespace

// The fallback serves a call from another file's static initialisation, when the constant may
// still be 0. Windows gives the same number for the same name, so registering twice does no harm.
// The four functions below work alike.
CLIPFORMAT GetFormatKezFiles()
{
    return g_cfKezFiles ? g_cfKezFiles : RegisterClipboardFormatW(L"KezFiles");
}
CLIPFORMAT GetFormatKezKeywords()
{
    return g_cfKezKeywords ? g_cfKezKeywords : RegisterClipboardFormatW(L"KezKeywords");
}
CLIPFORMAT GetFormatKezArchives()
{
    return g_cfKezArchives ? g_cfKezArchives : RegisterClipboardFormatW(L"KezArchives");
}
CLIPFORMAT GetFormatKezAddOnTemplates()
{
    return g_cfKezAddOnTemplates ? g_cfKezAddOnTemplates : RegisterClipboardFormatW(L"KezAddOnTemplates");
}
CLIPFORMAT GetFormatArchiveCompare()
{
    return g_cfArchiveCompare ? g_cfArchiveCompare : RegisterClipboardFormatW(L"ArchiveCompare");
}

// ---- CClipboardObject ----

COleDataSourceKez* CClipboardObject::CreateDataSource(bool)
{
    // The plain source knows no object to render. The row classes override this with a typed
    // source that is given the object itself.
    return new COleDataSourceKez();
}

// ---- CClipboardKezObjectBase ----

CClipboardKezObjectBase::~CClipboardKezObjectBase()
{
    DeleteRows();
}

// Clones the rows, since each object deletes its own. A row that cannot be cloned ends the copy
// there, with the rows before it kept. The count is taken over as it stands, because after a
// partial read it may be larger than the number of rows.
CClipboardKezObjectBase::CClipboardKezObjectBase(const CClipboardKezObjectBase& other)
    : CClipboardObject(other), m_dwOperationCode(other.m_dwOperationCode), m_ullCount(other.m_ullCount),
      m_ullRowsVersion(NextRowsVersion())
{
    m_rows.reserve(other.m_rows.size());
    for (const CRow* row : other.m_rows) {
        CRow* clone = row->Clone();
        if (!clone)
            break;
        m_rows.push_back(clone);
    }
}

CClipboardKezObjectBase::CClipboardKezObjectBase(CClipboardKezObjectBase&& other) noexcept
    : CClipboardObject(other), m_dwOperationCode(other.m_dwOperationCode), m_ullCount(other.m_ullCount),
      m_rows(std::move(other.m_rows)), m_ullRowsVersion(NextRowsVersion())
{
    // The source has lost its rows, so it gets a new stamp too; otherwise counters it worked out
    // earlier would still pass for current.
    other.m_rows.clear();
    other.m_ullRowsVersion = NextRowsVersion();
}

CClipboardKezObjectBase& CClipboardKezObjectBase::operator=(const CClipboardKezObjectBase& other)
{
    if (this != &other) {
        // The clones are collected before the old rows are deleted, so this object keeps its rows
        // until the new ones are ready.
        std::vector<CRow*> rows;
        rows.reserve(other.m_rows.size());
        for (const CRow* row : other.m_rows) {
            CRow* clone = row->Clone();
            if (!clone)
                break;
            rows.push_back(clone);
        }
        DeleteRows();
        m_rows = std::move(rows);
        m_ullRowsVersion = NextRowsVersion();
        m_dwOperationCode = other.m_dwOperationCode;
        m_ullCount = other.m_ullCount;
    }
    return *this;
}

CClipboardKezObjectBase& CClipboardKezObjectBase::operator=(CClipboardKezObjectBase&& other) noexcept
{
    // Without this test a move onto itself would delete the very rows it is about to take.
    if (this != &other) {
        DeleteRows();
        m_dwOperationCode = other.m_dwOperationCode;
        m_ullCount = other.m_ullCount;
        m_rows = std::move(other.m_rows);
        other.m_rows.clear();
        m_ullRowsVersion = NextRowsVersion();
        other.m_ullRowsVersion = NextRowsVersion();
    }
    return *this;
}

// Renews the stamp but leaves m_ullCount alone; callers that need another count set it themselves,
// as Clear and the loading branch of SerializeHeader do.
void CClipboardKezObjectBase::DeleteRows()
{
    for (CRow* row : m_rows)
        delete row;
    m_rows.clear();
    m_ullRowsVersion = NextRowsVersion();
}

void CClipboardKezObjectBase::Clear()
{
    DeleteRows();
    m_dwOperationCode = kOperationNone;
    m_ullCount = 0;
}

// The caller keeps its row and a clone is stored. A row that cannot be cloned is passed over
// without a sign.
void CClipboardKezObjectBase::AddRow(const CRow& row)
{
    if (CRow* clone = row.Clone())
        AdoptRow(clone);
}

// Takes ownership of the row from the call on. The unique_ptr holds it while the vector may have
// to grow, so a failed allocation deletes the row instead of leaking it.
void CClipboardKezObjectBase::AdoptRow(CRow* row)
{
    std::unique_ptr<CRow> owned(row);
    m_rows.push_back(owned.get());
    owned.release();
    m_ullRowsVersion = NextRowsVersion();
}

namespace {

// Hands the name a row is known by to use; nothing for a row of another kind.
template <class Use> void UseNameOfRow(const CRow& row, Use use)
{
    if (const auto* file = dynamic_cast<const CRowFiles*>(&row))
        return use(file->GetName().GetText());
    if (const auto* keyword = dynamic_cast<const CRowKeyword*>(&row))
        return use(keyword->GetKeyword());
    if (const auto* addOnTemplate = dynamic_cast<const CRowAddOnTemplate*>(&row))
        return use(addOnTemplate->GetName());
    if (const auto* external = dynamic_cast<const CRowExternalFilePrimaryKey*>(&row)) {
        // The dot is added only when there is an extension: "report" and "txt" give "report.txt",
        // "report" alone stays "report".
        const std::wstring extension = external->GetExtension();
        use(external->GetFileName() + (extension.empty() ? L"" : L"." + extension));
    }
}

} // namespace

// Gives the names one per line, without a line break at the end. Rows without a usable name leave
// no blank line.
std::wstring CClipboardKezObjectBase::GetPlainText() const
{
    // The length first, so that the text of many rows grows once.
    std::size_t length = 0;
    // Counts one character per name for the line break, so the sum is never too small. For "a", ""
    // and "b" it is 2 + 1 + 2 = 5, while the text "a\nb" takes 3.
    for (const CRow* row : m_rows)
        if (row)
            UseNameOfRow(*row, [&length](const std::wstring& name) { length += name.size() + 1; });
    std::wstring text;
    text.reserve(length);
    for (const CRow* row : m_rows) {
        if (!row)
            continue;
        UseNameOfRow(*row, [&text](const std::wstring& name) {
            if (name.empty())
                return;
            if (!text.empty())
                text += L'\n';
            text += name;
        });
    }
    return text;
}

// Storing sets the count from the rows at hand. Loading drops the present rows and takes the count
// the stream states, so after a header-only read the count may be 500 while there is no row at
// all. Derived headers call this first and then add their own fields.
void CClipboardKezObjectBase::SerializeHeader(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_ullCount = m_rows.size();
        ar << static_cast<DWORD>(m_dwOperationCode) << static_cast<unsigned long long>(m_ullCount);
        return;
    }
    DeleteRows();
    DWORD operation = 0;
    unsigned long long count = 0;
    ar >> operation >> count;
    m_dwOperationCode = operation;
    m_ullCount = count;
}

// Writes or reads the header and every row. On loading, the one working row is filled again for
// each record and AddRow stores a clone of it, so Serialize must replace whatever the previous
// record left in it.
void CClipboardKezObjectBase::SerializeAll(CArchive& ar, CRow& working)
{
    CWaitCursor wait;
    if (ar.IsStoring()) {
        SerializeHeader(ar);
        // Flushing after rows 1024, 2048 and so on passes the finished bytes to the sink, if there
        // is one, so the archive's own buffer need not hold the whole stream.
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            m_rows[i]->Serialize(ar);
            if ((i + 1) % kRowsPerFlush == 0)
                ar.Flush();
        }
        return;
    }
    SerializeHeader(ar);
    // This has to come before the reserve below, which would otherwise trust a count from the
    // stream. The smallest row size depends on the kind of the working row.
    CheckRowCount(ar, m_ullCount, dynamic_cast<CRowFiles*>(&working) ? kMinFileRowBytes : kMinRowBytes);
    m_rows.reserve(static_cast<std::size_t>(m_ullCount));
    for (std::uint64_t i = 0; i < m_ullCount; ++i) {
        working.Serialize(ar);
        AddRow(working);
    }
}

// Writes the header with the full count but just the first row after it: for 500 rows the stream
// says 500 and holds one. The loading side therefore reads at most one row and does not compare
// the count with the bytes left.
void CClipboardKezObjectBase::SerializeFirst(CArchive& ar, const CRow& working)
{
    CWaitCursor wait;
    if (ar.IsStoring()) {
        SerializeHeader(ar);
        if (!m_rows.empty())
            m_rows.front()->Serialize(ar);
        return;
    }
    SerializeHeader(ar);
    if (m_ullCount >= 1) {
        // The working row is const and serves as a pattern; the record is read into a new row made
        // from it.
        std::unique_ptr<CRow> row(working.CreateNew());
        row->Serialize(ar);
        AddRow(*row);
    }
}

// Gets the header and the first row, not all rows. For the full content use the ReadFromClipboard
// function of the namespace.
bool CClipboardKezObjectBase::ReadFromClipboard()
{
    COleDataObject dataObject;
    return ReadKezObjectFromClipboard(dataObject, *this, true);
}

// ---- CClipboardKezObject ----

void CClipboardKezObject::SerializeHeader(CArchive& ar)
{
    // The base fields come first in the stream, then the source name, for storing and loading
    // alike.
    CClipboardKezObjectBase::SerializeHeader(ar);
    if (ar.IsStoring())
        ar << m_strSource;
    else
        ar >> m_strSource;
}

void CClipboardKezObject::Clear()
{
    CClipboardKezObjectBase::Clear();
    m_strSource.clear();
}

// ---- CClipboardKezFiles ----

IMPLEMENT_SERIAL(CClipboardKezFiles, "CClipboardKezFiles", CObject, 1)

CClipboardKezFiles::CClipboardKezFiles(const std::wstring& source, DWORD operationCode, bool archive)
    : CClipboardKezObject(source, operationCode), m_bArchive(archive), m_folderUUID(KezControls::GetAllOnesUUID())
{
}

COleDataSourceKez* CClipboardKezFiles::CreateDataSource(bool copy)
{
    return new COleDataSourceKezTyped<CClipboardKezFiles>(this, copy);
}

// An object of another class is refused, and then neither side changes.
bool CClipboardKezFiles::MoveFrom(CClipboardObject& other)
{
    auto* same = dynamic_cast<CClipboardKezFiles*>(&other);
    if (!same)
        return false;
    *this = std::move(*same);
    return true;
}

void CClipboardKezFiles::Clear()
{
    CClipboardKezObject::Clear();
    m_bArchive = false;
    m_ullWithoutUUID = m_ullProjects = m_ullFolders = m_ullOthers = 0;
    m_folderUUID = KezControls::GetAllOnesUUID();
}

// Recounts only when the rows have changed since the last count, which the two stamps show. Each
// row lands in exactly one of the four counters, so together they give the number of rows: one row
// without a UUID, one project, one folder and two others give 1, 1, 1 and 2.
void CClipboardKezFiles::RecomputeCounters()
{
    if (m_ullCountedVersion == m_ullRowsVersion)
        return;
    m_ullCountedVersion = m_ullRowsVersion;
    m_ullWithoutUUID = m_ullProjects = m_ullFolders = m_ullOthers = 0;
    m_folderUUID = KezControls::GetAllOnesUUID();
    bool folderTaken = false;
    for (const CRow* row : m_rows) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        // A row that is not a file row counts here as well, and such rows have no say in the
        // folder.
        if (!file || file->GetUUID().IsNull()) {
            ++m_ullWithoutUUID;
            continue;
        }
        // The first row with a UUID decides the folder for the whole object. All ones stays when
        // that row has no folder column; a column without a value gives a default CUUID.
        if (!folderTaken) {
            folderTaken = true;
            if (file->HasColumn(CRowFiles::eColFolderUUID)) {
                const AD<CUUID>* folder = file->GetFolderUUIDValue();
                const CUUID* value = folder ? folder->Get() : nullptr;
                m_folderUUID = value ? *value : CUUID();
            }
        }
        switch (file->GetType()) {
        case CRowFiles::kTypeProject:
            ++m_ullProjects;
            break;
        case CRowFiles::kTypeFolder:
            ++m_ullFolders;
            break;
        default:
            ++m_ullOthers;
            break;
        }
    }
}

void CClipboardKezFiles::SerializeHeader(CArchive& ar)
{
    CClipboardKezObject::SerializeHeader(ar);
    if (ar.IsStoring()) {
        // The counters have to be brought up to date before they are written, because the rows may
        // have changed since the last count.
        RecomputeCounters();
        ar << static_cast<BYTE>(m_bArchive ? 1 : 0) << m_folderUUID.ToString(CUUID::uuidFmt)
           << static_cast<unsigned long long>(m_ullWithoutUUID) << static_cast<unsigned long long>(m_ullProjects)
           << static_cast<unsigned long long>(m_ullFolders) << static_cast<unsigned long long>(m_ullOthers);
        return;
    }
    // The counters come from the stream, not from rows, so a header-only read already tells how
    // many projects and folders there are. The local types match those written, since they decide
    // how many bytes each >> takes.
    BYTE flag = 0;
    std::string folder;
    unsigned long long withoutUUID = 0, projects = 0, folders = 0, others = 0;
    ar >> flag >> folder >> withoutUUID >> projects >> folders >> others;
    m_bArchive = flag != 0;
    m_folderUUID = CUUID(folder);
    m_ullWithoutUUID = withoutUUID;
    m_ullProjects = projects;
    m_ullFolders = folders;
    m_ullOthers = others;
}

void CClipboardKezFiles::Serialize(CArchive& ar)
{
    CWaitCursor wait;
    if (ar.IsStoring()) {
        SerializeHeader(ar);
        const auto count = static_cast<UINT>(m_rows.size());
        CFilesProgress progress(true, count);
        // One set of server data is shared by the rows of a stream, so it has to live across the
        // whole loop, here and in the loading branch.
        CRowFiles::SStreamServers servers;
        for (UINT i = 0; i < count; ++i) {
            const bool due = progress.Before(i);
            // Taken before the row is written, so that the difference afterwards is the size of
            // the first row. If it took 800 bytes and there are 1001 rows, 800 * 1000 / 8 * 9 =
            // 900000 bytes are reserved: the estimate and an eighth more, up to the limit.
            const std::size_t start = ar.GetPosition();
            if (auto* file = dynamic_cast<CRowFiles*>(m_rows[i]))
                file->Serialize(ar, servers);
            else
                m_rows[i]->Serialize(ar);
            // The first row tells about how many bytes the others take.
            if (i == 0)
                ar.Reserve(std::min((ar.GetPosition() - start) * (count - 1) / 8 * 9, kMaxReservedBytes));
            if ((i + 1) % kRowsPerFlush == 0)
                ar.Flush();
            progress.After(i, due);
        }
        return;
    }
    // The header's source server, when connected, serves every row; a row's own server
    // name decides while it is not known.
    SerializeHeader(ar);
    // Must come before the cast to UINT and the reserve below, as both rely on a count that the
    // bytes can bear out.
    CheckRowCount(ar, m_ullCount, kMinFileRowBytes);
    unsigned short serverIndex = KezAD::GetServerIdByName(m_strSource);
    // The count fits 32 bits: it was checked against the bytes left.
    const auto count = static_cast<UINT>(m_ullCount);
    m_rows.reserve(count);
    CFilesProgress progress(false, count);
    CRowFiles::SStreamServers servers;
    for (UINT i = 0; i < count; ++i) {
        const bool due = progress.Before(i);
        // Each row is read into its own object; a server found by name serves the rows after it.
        auto row = std::make_unique<CRowFiles>(serverIndex, CRowFiles::SNoColumns{});
        row->Serialize(ar, servers);
        serverIndex = row->GetServerIndex();
        // The row was made for this object alone, so it is handed over without the clone that
        // AddRow would make.
        AdoptRow(row.release());
        progress.After(i, due);
    }
}

void CClipboardKezFiles::SerializeContents(CArchive& ar)
{
    // The row passed is merely a pattern for loading; when storing, the object's own first row is
    // written.
    SerializeFirst(ar, CRowFiles(0, GUID{}, std::wstring(), 0, 0, false));
}

// ---- Keywords, add-on templates, archives, archive compare ----

IMPLEMENT_SERIAL(CClipboardKezKeywords, "CClipboardKezKeywords", CObject, 1)
IMPLEMENT_SERIAL(CClipboardKezAddOnTemplates, "CClipboardKezAddOnTemplates", CObject, 1)
IMPLEMENT_SERIAL(CClipboardKezArchives, "CClipboardKezArchives", CObject, 1)
IMPLEMENT_SERIAL(CClipboardArchiveCompare, "CClipboardArchiveCompare", CObject, 1)

#define KEZ_CLIPBOARD_KIND(Class, WorkingRow)                                                                          \
    COleDataSourceKez* Class::CreateDataSource(bool copy)                                                              \
    {                                                                                                                  \
        return new COleDataSourceKezTyped<Class>(this, copy);                                                          \
    }                                                                                                                  \
    bool Class::MoveFrom(CClipboardObject& other)                                                                      \
    {                                                                                                                  \
        auto* same = dynamic_cast<Class*>(&other);                                                                     \
        if (!same)                                                                                                     \
            return false;                                                                                              \
        *this = std::move(*same);                                                                                      \
        return true;                                                                                                   \
    }                                                                                                                  \
    void Class::Serialize(CArchive& ar)                                                                                \
    {                                                                                                                  \
        WorkingRow working;                                                                                            \
        SerializeAll(ar, working);                                                                                     \
    }                                                                                                                  \
    void Class::SerializeContents(CArchive& ar)                                                                        \
    {                                                                                                                  \
        WorkingRow working;                                                                                            \
        SerializeFirst(ar, working);                                                                                   \
    }

namespace {
// The macro above declares its working row without arguments, so these three types supply a
// default constructor. Their values are placeholders until a record is read into the row.
struct KeywordRow : CRowKeyword
{
    KeywordRow() : CRowKeyword(0) {}
};
struct AddOnTemplateRow : CRowAddOnTemplate
{
    AddOnTemplateRow() : CRowAddOnTemplate(CUUID()) {}
};
struct ExternalFileRow : CRowExternalFile
{
    ExternalFileRow() : CRowExternalFile(std::wstring()) {}
};
} // namespace

// Archives and archive compare share the same row type and stream layout; they differ in class and
// thus in what MoveFrom accepts.
KEZ_CLIPBOARD_KIND(CClipboardKezKeywords, KeywordRow)
KEZ_CLIPBOARD_KIND(CClipboardKezAddOnTemplates, AddOnTemplateRow)
KEZ_CLIPBOARD_KIND(CClipboardKezArchives, ExternalFileRow)
KEZ_CLIPBOARD_KIND(CClipboardArchiveCompare, ExternalFileRow)

#undef KEZ_CLIPBOARD_KIND

// ---- CClipboardExternalFiles ----

IMPLEMENT_SERIAL(CClipboardExternalFiles, "CClipboardExternalFiles", CObject, 1)

CClipboardExternalFiles::CClipboardExternalFiles(const CClipboardExternalFiles& other) : CClipboardObject(other)
{
    // The drop handle is not taken over: its holder finishes it, and two holders would finish it
    // twice.
    for (const CRowExternalFile* row : other.m_rows)
        AddRow(*row);
}

CClipboardExternalFiles& CClipboardExternalFiles::operator=(const CClipboardExternalFiles& other)
{
    if (this != &other) {
        DeleteRows();
        for (const CRowExternalFile* row : other.m_rows)
            AddRow(*row);
    }
    return *this;
}

CClipboardExternalFiles::~CClipboardExternalFiles()
{
    DeleteRows();
    // Serialize normally finishes the handle and clears it; this covers an object that was given
    // one but never read it.
    if (m_hDrop)
        DragFinish(m_hDrop);
}

void CClipboardExternalFiles::DeleteRows()
{
    for (CRowExternalFile* row : m_rows)
        delete row;
    m_rows.clear();
}

// Takes the rows and the skipped entries. Drop handles stay with the object that holds them.
bool CClipboardExternalFiles::MoveFrom(CClipboardObject& other)
{
    auto* same = dynamic_cast<CClipboardExternalFiles*>(&other);
    if (!same)
        return false;
    DeleteRows();
    m_rows = std::move(same->m_rows);
    same->m_rows.clear();
    m_skipped = std::move(same->m_skipped);
    return true;
}

// Stores a clone if it is an external file row. A clone of another kind is deleted, and a null one
// is harmless to delete.
void CClipboardExternalFiles::AddRow(const CRow& row)
{
    CRow* clone = row.Clone();
    if (auto* file = dynamic_cast<CRowExternalFile*>(clone))
        m_rows.push_back(file);
    else
        delete clone;
}

// Turns the drop handle into rows, replacing those present, and uses the handle up. A second call
// without a new handle therefore leaves the object empty.
void CClipboardExternalFiles::Serialize(CArchive&)
{
    DeleteRows();
    m_skipped.clear();
    if (!m_hDrop)
        return;
    // Has to be read before DragFinish below, after which the handle may no longer be used.
    m_skipped = m_hDrop->GetSkipped();
    // The index 0xFFFFFFFF makes DragQueryFileW return the number of files instead of a name.
    const UINT count = DragQueryFileW(m_hDrop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(m_hDrop, i, nullptr, 0);
        if (length == 0)
            continue;
        // The length leaves out the terminating null, so the buffer gets one more place and is
        // then cut to what was copied: a path of 8 characters uses a buffer of 9 and ends as 8.
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(m_hDrop, i, path.data(), length + 1));
        AddRow(CRowExternalFile(path));
    }
    DragFinish(m_hDrop);
    // Cleared so that the destructor does not finish the handle a second time.
    m_hDrop = nullptr;
}

// ---- Reading ----

bool ReadFromBytes(std::span<const std::uint8_t> bytes, CClipboardKezObjectBase& object, LONG lindex)
{
    // The same lindex must be used as for writing, or a smaller part of a fuller rendering. On
    // failure the object stays as it was.
    return ReadInto(bytes, object, [lindex](CClipboardKezObjectBase& fresh, CArchive& ar) {
        if (lindex == 1)
            fresh.SerializeHeader(ar);
        else if (lindex == 2)
            fresh.SerializeContents(ar);
        else
            fresh.Serialize(ar);
    });
}

namespace {

// The counterpart of the choice in ReadFromBytes; a new rendering has to be added to both.
void WriteRendering(CClipboardKezObjectBase& object, LONG lindex, CArchive& ar)
{
    if (lindex == 1)
        object.SerializeHeader(ar);
    else if (lindex == 2)
        object.SerializeContents(ar);
    else
        object.Serialize(ar);
}

} // namespace

void AppendToBytes(CClipboardKezObjectBase& object, LONG lindex, std::vector<std::uint8_t>& bytes)
{
    CArchive ar(bytes, CArchive::store);
    WriteRendering(object, lindex, ar);
}

// Renders straight into a QByteArray. The archive collects bytes in its buffer and passes them to
// the sink on each flush, so a large copy does not have to be built in a vector first and then
// copied whole.
QByteArray WriteToByteArray(CClipboardKezObjectBase& object, LONG lindex)
{
    class CByteArraySink : public CArchive::CSink
    {
    public:
        // The request is for further bytes, so it is added to what the array already holds.
        void Reserve(std::size_t bytes) override { m_bytes.reserve(m_bytes.size() + static_cast<qsizetype>(bytes)); }
        void Append(std::span<const std::uint8_t> bytes) override
        {
            m_bytes.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        }
        QByteArray m_bytes;
    };
    CByteArraySink sink;
    std::vector<std::uint8_t> buffer;
    CArchive ar(buffer, CArchive::store);
    ar.SetSink(&sink);
    WriteRendering(object, lindex, ar);
    // Brings over what came after the last flush in the row loop: of 2500 rows, the final 452. A
    // header alone is never flushed before this.
    ar.Flush();
    // The array is a member of a local object, which a plain return would copy rather than move.
    return std::move(sink.m_bytes);
}

std::vector<std::uint8_t> WriteToBytes(CClipboardKezObjectBase& object, LONG lindex)
{
    std::vector<std::uint8_t> bytes;
    AppendToBytes(object, lindex, bytes);
    return bytes;
}

// Reads the complete object, rows and all, from data that is already attached.
bool ReadFromDataObject(COleDataObject& dataObject, CClipboardObject& object, bool checkFormat)
{
    return CheckFormat(dataObject, object, checkFormat) && ReadObject(dataObject, object);
}

// Attaches to the clipboard first when needed, then reads the complete object.
bool ReadFromClipboard(COleDataObject& dataObject, CClipboardObject& object, bool checkFormat)
{
    return AttachIfNeeded(dataObject) && ReadFromDataObject(dataObject, object, checkFormat);
}

// Reads the header and first row, which is enough to learn the count and the kind of content
// without loading everything.
bool ReadKezObjectFromDataObject(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat)
{
    return CheckFormat(dataObject, object, checkFormat) && ReadPartial(dataObject, object, 2);
}

bool ReadKezObjectFromClipboard(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat)
{
    return AttachIfNeeded(dataObject) && ReadKezObjectFromDataObject(dataObject, object, checkFormat);
}

// Reads the header alone, so the object has its count but no rows.
bool ReadKezObjectHeaderFromDataObject(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat)
{
    return CheckFormat(dataObject, object, checkFormat) && ReadPartial(dataObject, object, 1);
}

bool ReadKezObjectHeaderFromClipboard(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat)
{
    return AttachIfNeeded(dataObject) && ReadKezObjectHeaderFromDataObject(dataObject, object, checkFormat);
}

// ---- Clipboard utilities ----

bool IsFormatOnClipboard(CLIPFORMAT format)
{
    COleDataObject dataObject;
    return dataObject.AttachClipboard() && dataObject.IsDataAvailable(format);
}

bool EmptyClipboard()
{
    // The leading :: is needed: inside this namespace the plain name of the emptying call is this
    // very function.
    if (!::OpenClipboard(nullptr))
        return false;
    const bool emptied = ::EmptyClipboard() != FALSE;
    ::CloseClipboard();
    return emptied;
}

// Empties the clipboard only if it holds this file format with no operation code set. Other
// content, and files with an operation code, stay there.
bool EmptyClipboardOfDraggedFiles()
{
    COleDataObject data;
    if (!data.AttachClipboard() || !data.IsDataAvailable(GetFormatKezFiles()))
        return false;
    CClipboardKezFiles header;
    // The data object is already attached, so the header comes from the same data that was tested
    // above. The order of the conditions matters, as the last one does the emptying.
    return ReadKezObjectHeaderFromClipboard(data, header, true) && header.GetOperationCode() == kOperationNone &&
           EmptyClipboard();
}

bool CopyTextToClipboard(const std::wstring& text, HWND owner)
{
    if (!::OpenClipboard(owner))
        return false;
    ::EmptyClipboard();
    // By now the former content has been emptied, so a false result does not mean that it is still
    // there. The clipboard is closed either way, since other programs cannot open it until then.
    const bool put = ::SetClipboardText(text) != FALSE;
    ::CloseClipboard();
    return put;
}

} // namespace ClipboardUtility
