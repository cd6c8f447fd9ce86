/*
 * Provides OLE-style clipboard and drag-and-drop calls on top of Qt's MIME data. On the sending
 * side a COleDataSource keeps entries by format number, and a QMimeData wrapper renders them when
 * Qt asks for them. On the receiving side an event filter on the registered widget wraps incoming
 * MIME data in a COleDataObject, calls the COleDropTarget and puts its answer into the Qt event.
 * Both sides share one format table, which ties registered names to numbers and so to MIME types.
 * Emptying the clipboard or setting its text through the free functions needs a successful
 * OpenClipboard first.
 */
#include "gui/platform/ui/Ole.h"

#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

const QString kMimePrefix = QStringLiteral("application/x-kez-");
const QString kHeaderSuffix = QStringLiteral("-header");
const QString kFirstSuffix = QStringLiteral("-first");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kPlainText = QStringLiteral("text/plain");

// Both containers describe the same formats and must change together under the lock. Entries are
// only ever added, so a number stays valid for the life of the process.
struct FormatTable
{
    std::mutex lock;
    std::map<std::wstring, CLIPFORMAT> byName;
    std::vector<std::wstring> names; // index = format - 0xC000
};

FormatTable& Formats()
{
    // Built on first use, so a format can be registered while other static objects are still being
    // initialised.
    static FormatTable table;
    return table;
}

DragHook& Hook()
{
    static DragHook hook;
    return hook;
}

// The format a MIME type stands for and the lindex of its rendering; 0 when none.
CLIPFORMAT FormatOfMimeType(const QString& mime, LONG& lindex)
{
    // Stays -1, the whole content, unless a suffix selects a part. For a registered name Foo,
    // "application/x-kez-Foo-header" gives Foo's number with lindex 1, and the "-first" form gives
    // lindex 2.
    lindex = -1;
    if (mime == kUriList)
        return CF_HDROP;
    if (mime == kPlainText)
        return CF_UNICODETEXT;
    if (!mime.startsWith(kMimePrefix))
        return 0;
    QString name = mime.mid(kMimePrefix.size());
    if (name.endsWith(kHeaderSuffix)) {
        lindex = 1;
        name.chop(kHeaderSuffix.size());
    } else if (name.endsWith(kFirstSuffix)) {
        lindex = 2;
        name.chop(kFirstSuffix.size());
    }
    FormatTable& table = Formats();
    std::lock_guard guard(table.lock);
    // A lookup only: a name that has not been registered in this process gives 0 and is not added.
    const auto it = table.byName.find(name.toStdWString());
    return it != table.byName.end() ? it->second : 0;
}

// The QMimeData that offers a data source to Qt; it holds a reference to the source.
class COleDataSourceMime : public QMimeData
{
public:
    // The reference lets the source outlive its creator's own reference for as long as Qt holds
    // this object, for example on the clipboard.
    explicit COleDataSourceMime(COleDataSource* source) : m_source(source) { m_source->InternalAddRef(); }
    ~COleDataSourceMime() override { m_source->InternalRelease(); }

    QStringList formats() const override { return m_source->GetMimeTypes(); }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        // Runs when a receiver asks for the data, not when the drag or copy starts, so a delayed
        // entry costs nothing until then.
        const std::optional<QByteArray> bytes = m_source->Render(mimeType);
        if (!bytes)
            return {};
        // Plain text leaves as a QString, which suits QMimeData::text; QMimeData::data turns it
        // back into UTF-8 when bytes are wanted.
        if (mimeType == kPlainText)
            return QString::fromUtf8(*bytes);
        return *bytes;
    }

private:
    COleDataSource* m_source;
};

QByteArray ToByteArray(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QChar('\n')) || text.contains(QChar('\r'));
}

} // namespace

// Gives the same number for the same name on every call. Null and empty names give 0, which the
// rest of the code treats as no format.
UINT RegisterClipboardFormatW(const wchar_t* name)
{
    if (!name || !*name)
        return 0;
    FormatTable& table = Formats();
    std::lock_guard guard(table.lock);
    const std::wstring key(name);
    const auto it = table.byName.find(key);
    if (it != table.byName.end())
        return it->second;
    // Keeps the sum below within 16 bits: the last number handed out is 0xC000 + 0x3FFE = 0xFFFE.
    if (table.names.size() >= 0x3FFF)
        return 0;
    const auto format = static_cast<CLIPFORMAT>(0xC000 + table.names.size());
    table.names.push_back(key);
    table.byName.emplace(key, format);
    return format;
}

std::wstring GetClipboardFormatNameW(CLIPFORMAT format)
{
    // Lower numbers are not in the table, and stopping here also keeps the subtraction below from
    // wrapping round.
    if (format < 0xC000)
        return {};
    FormatTable& table = Formats();
    std::lock_guard guard(table.lock);
    const std::size_t index = format - 0xC000u;
    return index < table.names.size() ? table.names[index] : std::wstring();
}

// The reverse of FormatOfMimeType. The file list and text ignore lindex, since they have a single
// rendering, and an unregistered number gives an empty string, which callers take as unsupported.
// Both text formats share one MIME type.
QString MimeTypeOfFormat(CLIPFORMAT format, LONG lindex)
{
    if (format == CF_HDROP)
        return kUriList;
    if (format == CF_UNICODETEXT || format == CF_TEXT)
        return kPlainText;
    const std::wstring name = GetClipboardFormatNameW(format);
    if (name.empty())
        return {};
    QString mime = kMimePrefix + QString::fromStdWString(name);
    if (lindex == 1)
        mime += kHeaderSuffix;
    else if (lindex == 2)
        mime += kFirstSuffix;
    return mime;
}

// ---- Dropped files ----

CDropFileList CDropFileList::FromUriList(const QByteArray& uriList, bool checkExists)
{
    // Sorts each URI line into accepted paths or skipped entries with a reason, so one bad line
    // does not lose the others. Blank lines and lines starting with '#', which are comments in
    // this format, count as neither.
    CDropFileList list;
    qsizetype start = 0;
    while (start < uriList.size()) {
        // Splitting at '\n' and then dropping a trailing '\r' accepts both line endings, and a
        // last line without an ending is still read.
        qsizetype end = uriList.indexOf('\n', start);
        if (end < 0)
            end = uriList.size();
        QByteArray line = uriList.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const std::wstring entry = QString::fromUtf8(line).toStdWString();
        // Only accepted paths count towards the limit. The test comes before parsing, so later
        // lines are recorded without being decoded or looked up on disk.
        if (list.m_paths.size() >= kMaxFiles) {
            list.m_skipped.push_back({entry, L"more than 10000 files were dropped"});
            continue;
        }
        const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
        if (!url.isValid()) {
            list.m_skipped.push_back({entry, L"not a valid URI"});
            continue;
        }
        if (!url.isLocalFile()) {
            list.m_skipped.push_back({entry, L"not a local file"});
            continue;
        }
        const QString path = url.toLocalFile();
        if (path.isEmpty()) {
            list.m_skipped.push_back({entry, L"the path is empty"});
            continue;
        }
        // Must test the decoded path: a URI can carry %0A or %00, which become real characters
        // only in toLocalFile.
        if (HasLineBreak(path) || path.contains(QChar(0))) {
            list.m_skipped.push_back({entry, L"the name holds a line break or a null character"});
            continue;
        }
        if (checkExists && !QFileInfo::exists(path)) {
            list.m_skipped.push_back({entry, L"the file does not exist"});
            continue;
        }
        list.m_paths.push_back(path.toStdWString());
    }
    return list;
}

CDropFileList CDropFileList::FromPaths(const std::vector<std::wstring>& paths)
{
    // Takes the paths as they are, with none of the checks made by FromUriList, and leaves the
    // skipped list empty.
    CDropFileList list;
    list.m_paths = paths;
    return list;
}

UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT cch)
{
    if (!drop)
        return 0;
    const auto& paths = drop->GetPaths();
    // This index asks for the number of files and has to be tested before the range check, which
    // would otherwise answer 0.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(paths.size());
    if (index >= paths.size())
        return 0;
    const std::wstring& path = paths[index];
    const UINT length = static_cast<UINT>(QString::fromStdWString(path).size()); // UTF-16 units
    // With a buffer the result is the number of characters copied; without one it is the length
    // needed, not counting the terminator. A 10-character path with cch 5 copies 4 characters plus
    // the null and returns 4.
    if (buffer && cch > 0) {
        // A code point never takes more than its UTF-16 units, so the path fits a buffer
        // sized from the length.
        const std::size_t n = std::min<std::size_t>(path.size(), cch - 1);
        std::copy_n(path.data(), n, buffer);
        buffer[n] = L'\0';
        return static_cast<UINT>(n);
    }
    return length;
}

void DragFinish(HDROP drop)
{
    // Ends the life of a list that GetGlobalData allocated; the handle must not be used
    // afterwards. Null is allowed.
    delete drop;
}

// ---- Data sources ----

QByteArray COleRenderFile::TakeBytes()
{
    // Shared bytes are moved out and the optional is cleared, so they can be taken once; otherwise
    // the bytes written to the file's buffer are copied.
    if (m_shared)
        return *std::exchange(m_shared, std::nullopt);
    return ToByteArray(Buffer());
}

void COleDataSource::InternalRelease()
{
    // The source may be gone when this returns, so a caller must not touch it after giving up its
    // reference.
    if (--m_refs == 0)
        delete this;
}

void COleDataSource::DelayRenderFileData(CLIPFORMAT format, const FORMATETC*)
{
    // Records only that the format is offered; the bytes come from OnRenderFileData at each
    // request. Format 0 is refused here and in CacheGlobalData, so an unknown MIME type, which
    // maps to 0, never finds an entry.
    if (format)
        m_entries[format] = Entry{true, {}, {}};
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, std::vector<std::uint8_t> block)
{
    if (format)
        m_entries[format] = Entry{false, ToByteArray(block), {}};
}

void COleDataSource::CacheText(std::wstring text)
{
    // Keeps the wide string as it is; Render converts it to UTF-8 on the first request. An earlier
    // entry for the format is replaced.
    m_entries[CF_UNICODETEXT] = Entry{false, {}, std::move(text)};
}

void COleDataSource::CacheDropFiles(const std::vector<std::wstring>& paths)
{
    QByteArray list;
    for (const std::wstring& path : paths)
        list += QUrl::fromLocalFile(QString::fromStdWString(path)).toEncoded() + "\r\n";
    m_entries[CF_HDROP] = Entry{false, list, {}};
}

void COleDataSource::Empty()
{
    m_entries.clear();
}

bool COleDataSource::IsOffered(CLIPFORMAT format) const
{
    return m_entries.count(format) != 0;
}

BOOL COleDataSource::OnRenderFileData(FORMATETC*, CMemFile*)
{
    // A source that offers delayed formats overrides this; FALSE makes Render report no data.
    return FALSE;
}

QStringList COleDataSource::GetMimeTypes() const
{
    QStringList types;
    for (const auto& [format, entry] : m_entries) {
        const QString whole = MimeTypeOfFormat(format);
        // The contains test matters when both text formats are present, since they map to the same
        // MIME type.
        if (whole.isEmpty() || types.contains(whole))
            continue;
        // A delayed registered format is offered three times, header and first part ahead of the
        // whole, so that a receiver can ask for a part alone.
        if (entry.delayed && format >= 0xC000) {
            types << MimeTypeOfFormat(format, 1) << MimeTypeOfFormat(format, 2);
        }
        types << whole;
    }
    return types;
}

std::optional<QByteArray> COleDataSource::Render(const QString& mimeType)
{
    LONG lindex = -1;
    CLIPFORMAT format = FormatOfMimeType(mimeType, lindex);
    // "text/plain" always maps to CF_UNICODETEXT, so a source holding only CF_TEXT needs this
    // second choice.
    if (format == CF_UNICODETEXT && !m_entries.count(format) && m_entries.count(CF_TEXT))
        format = CF_TEXT;
    const auto it = m_entries.find(format);
    if (it == m_entries.end())
        return std::nullopt;
    Entry& entry = it->second;
    if (!entry.delayed) {
        // A cached entry has only its whole content; a request for the header or first part gets
        // nothing rather than the wrong bytes.
        if (lindex != -1)
            return std::nullopt;
        // The exchange clears the text, so the conversion happens once and later requests return
        // the cached UTF-8.
        if (entry.text)
            entry.cached = QString::fromStdWString(*std::exchange(entry.text, std::nullopt)).toUtf8();
        return entry.cached;
    }
    // The handler learns from lindex which part is wanted: 1 for the header, 2 for the first part,
    // -1 for the whole. The result is not cached, so it runs again for each request.
    FORMATETC request;
    request.cfFormat = format;
    request.lindex = lindex;
    COleRenderFile file(4096);
    if (!OnRenderFileData(&request, &file))
        return std::nullopt;
    return file.TakeBytes();
}

QMimeData* COleDataSource::CreateMimeData()
{
    return new COleDataSourceMime(this);
}

void COleDataSource::SetClipboard()
{
    // The clipboard takes ownership of the MIME object, and with it a reference to this source,
    // until its content is replaced.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(CreateMimeData());
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, const RECT*, COleDropSource* dropSource)
{
    // An installed hook stands in for the whole Qt drag. It gets a borrowed data pointer that is
    // freed as soon as it returns.
    if (Hook()) {
        std::unique_ptr<QMimeData> data(CreateMimeData());
        return Hook()(DragRequest{data.get(), allowed, dropSource});
    }
    if (!qApp)
        return DROPEFFECT_NONE;
    QDrag* drag = new QDrag(qApp);
    drag->setMimeData(CreateMimeData());
    if (dropSource && !dropSource->GetDragImage().isNull()) {
        drag->setPixmap(dropSource->GetDragImage());
        drag->setHotSpot(dropSource->GetHotSpot());
    }
    // The lambda holds a bare pointer, so the drop source must stay alive until exec returns.
    if (dropSource)
        QObject::connect(drag, &QDrag::actionChanged,
                         [dropSource](Qt::DropAction action) { dropSource->GiveFeedback(action); });
    // The casts rely on both types using the same bits: copy 1, move 2, link 4. Masking the result
    // removes Qt's higher bits, so TargetMoveAction, 0x8002, comes back as 2.
    const Qt::DropAction result = drag->exec(Qt::DropActions(static_cast<int>(allowed & 7)));
    drag->deleteLater();
    return static_cast<DROPEFFECT>(result) & 7;
}

// ---- Data objects ----

void COleDataObject::Attach(const QMimeData* data)
{
    // Borrows the pointer without owning it; the MIME data must outlive every use of this object.
    m_data = data;
}

BOOL COleDataObject::AttachClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard still owns this data, so the pointer should be used at once and not kept
    // across clipboard changes.
    m_data = clipboard ? clipboard->mimeData() : nullptr;
    return m_data != nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, const FORMATETC* formatEtc) const
{
    if (!m_data || !format)
        return FALSE;
    if (format == CF_UNICODETEXT || format == CF_TEXT)
        return m_data->hasText();
    const QString mime = MimeTypeOfFormat(format, formatEtc ? formatEtc->lindex : -1);
    return !mime.isEmpty() && m_data->hasFormat(mime);
}

std::unique_ptr<CMemFile> COleDataObject::GetFileData(CLIPFORMAT format, const FORMATETC* formatEtc) const
{
    const std::optional<QByteArray> bytes = GetData(format, formatEtc);
    if (!bytes)
        return nullptr;
    return std::make_unique<CMemFile>(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes->constData()), static_cast<std::size_t>(bytes->size())));
}

std::optional<QByteArray> COleDataObject::GetData(CLIPFORMAT format, const FORMATETC* formatEtc) const
{
    if (!m_data)
        return std::nullopt;
    const QString mime = MimeTypeOfFormat(format, formatEtc ? formatEtc->lindex : -1);
    if (mime.isEmpty() || !m_data->hasFormat(mime))
        return std::nullopt;
    QByteArray bytes = m_data->data(mime);
    // A refused rendering arrives as a null array and becomes nullopt, while an empty but non-null
    // array counts as valid data.
    if (bytes.isNull())
        return std::nullopt;
    return bytes;
}

HDROP COleDataObject::GetGlobalData(CLIPFORMAT format) const
{
    if (!m_data || format != CF_HDROP || !m_data->hasFormat(kUriList))
        return nullptr;
    // The caller owns the new list and releases it with DragFinish. It can hold no paths if every
    // line was skipped, so a non-null handle does not promise a file.
    return new CDropFileList(CDropFileList::FromUriList(m_data->data(kUriList)));
}

std::optional<std::wstring> COleDataObject::GetText() const
{
    if (!m_data || !m_data->hasText())
        return std::nullopt;
    return m_data->text().toStdWString();
}

// ---- Drop source ----

LRESULT COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

void COleDropSource::SetDragImage(const QPixmap& image, const QPoint& hotSpot)
{
    m_image = image;
    m_hotSpot = hotSpot;
}

// ---- Drop target ----

namespace {

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= MK_ALT;
    return state;
}

void Answer(QDropEvent* event, DROPEFFECT effect)
{
    // Reduces the target's answer to what the source permits and tells Qt. With nothing in common
    // the event is ignored, which shows the drag as refused.
    const DROPEFFECT allowed = static_cast<DROPEFFECT>(event->possibleActions().toInt());
    const DROPEFFECT chosen = FilterDropEffect(effect & 7, allowed);
    if (chosen == DROPEFFECT_NONE) {
        event->ignore();
        return;
    }
    event->setDropAction(static_cast<Qt::DropAction>(chosen));
    event->accept();
}

// Turns a widget's drag events into the target's callbacks.
class DropFilter : public QObject
{
public:
    DropFilter(COleDropTarget* target, CWnd* wnd) : m_target(target), m_wnd(wnd) {}

    // Returning true for the four drag events keeps them from the widget's own handlers. Each data
    // object lives only for the duration of its callback, so a target must copy what it wants to
    // keep.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            COleDataObject data(e->mimeData());
            const CPoint point(e->position().toPoint().x(), e->position().toPoint().y());
            Answer(e, m_target->OnDragEnter(m_wnd, &data, KeyStateOf(e->buttons(), e->modifiers()), point));
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            COleDataObject data(e->mimeData());
            const CPoint point(e->position().toPoint().x(), e->position().toPoint().y());
            const DWORD keys = KeyStateOf(e->buttons(), e->modifiers());
            // Scrolling is asked about first; while the target reports it, OnDragOver is not
            // called for that move.
            const DROPEFFECT scroll = m_target->OnDragScroll(m_wnd, keys, point);
            Answer(e, (scroll & DROPEFFECT_SCROLL) ? scroll : m_target->OnDragOver(m_wnd, &data, keys, point));
            return true;
        }
        case QEvent::DragLeave:
            m_target->OnDragLeave(m_wnd);
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            COleDataObject data(e->mimeData());
            const CPoint point(e->position().toPoint().x(), e->position().toPoint().y());
            const DROPEFFECT allowed = static_cast<DROPEFFECT>(e->possibleActions().toInt());
            const DROPEFFECT proposed = static_cast<DROPEFFECT>(e->dropAction());
            DROPEFFECT result = m_target->OnDropEx(m_wnd, &data, proposed, allowed, point);
            // The value -1 means OnDropEx did not handle the drop, and the simpler OnDrop decides.
            // The base class returns it, so a target may override either one.
            if (result == static_cast<DROPEFFECT>(-1))
                result = m_target->OnDrop(m_wnd, &data, proposed, point) ? proposed : DROPEFFECT_NONE;
            Answer(e, result);
            return true;
        }
        default:
            return false;
        }
    }

private:
    COleDropTarget* m_target;
    CWnd* m_wnd;
};

} // namespace

DROPEFFECT FilterDropEffect(DROPEFFECT answer, DROPEFFECT allowed)
{
    // A source allowing only copy (1) turns an answer of move (2) into 0; if it allows copy and
    // move (3), the 2 stands.
    return (answer & allowed) ? answer : 0;
}

COleDropTarget::~COleDropTarget()
{
    // Derived parts are already destroyed here, so the call names this class's own version.
    COleDropTarget::Revoke();
}

BOOL COleDropTarget::Register(CWnd* wnd)
{
    if (m_wnd || !wnd || !wnd->GetWidget())
        return FALSE;
    QWidget* widget = wnd->GetWidget();
    // The property marks a widget that already has a drop target, so a second one cannot be
    // attached until the first is revoked.
    if (widget->property("kezDropTarget").toBool())
        return FALSE;
    m_wnd = wnd;
    m_widget = widget;
    m_filter = new DropFilter(this, wnd);
    // As a child of the widget the filter is destroyed with it, even if Revoke is never called.
    m_filter->setParent(widget);
    widget->installEventFilter(m_filter);
    widget->setAcceptDrops(true);
    widget->setProperty("kezDropTarget", true);
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_wnd)
        return;
    // The widget may have been destroyed first, in which case there is nothing to restore on it.
    // Clearing the members allows Register to be called again.
    if (QWidget* widget = m_widget.data()) {
        widget->removeEventFilter(m_filter);
        widget->setAcceptDrops(false);
        widget->setProperty("kezDropTarget", false);
    }
    delete m_filter.data();
    m_filter = nullptr;
    m_widget = nullptr;
    m_wnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void SetDragHook(DragHook hook)
{
    // An empty hook brings back the normal Qt drag in DoDragDrop.
    Hook() = std::move(hook);
}

namespace {
std::optional<DWORD> g_mouseKeyOverride;
}

DWORD GetMouseKeyState()
{
    // The override wins even when there is no application object. Otherwise only mouse buttons are
    // reported; Shift, Ctrl and Alt are left out.
    if (g_mouseKeyOverride)
        return *g_mouseKeyOverride;
    if (!qApp)
        return 0;
    return KeyStateOf(QGuiApplication::mouseButtons(), Qt::NoModifier);
}

void SetMouseKeyStateOverride(std::optional<DWORD> keyState)
{
    g_mouseKeyOverride = keyState;
}

// ---- Clipboard functions ----

namespace {
bool g_clipboardOpen = false;
}

BOOL OpenClipboard(HWND)
{
    // The flag covers the whole process and does not nest: a second open fails until
    // CloseClipboard, whichever window asks.
    if (g_clipboardOpen || !QGuiApplication::clipboard())
        return FALSE;
    g_clipboardOpen = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    const bool wasOpen = g_clipboardOpen;
    g_clipboardOpen = false;
    return wasOpen;
}

BOOL EmptyClipboard()
{
    if (!g_clipboardOpen)
        return FALSE;
    // Needs no null check, because the flag is set only after OpenClipboard has found a clipboard.
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

BOOL SetClipboardText(const std::wstring& text)
{
    if (!g_clipboardOpen)
        return FALSE;
    QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    COleDataObject data;
    // Does not need OpenClipboard, as it only looks at the formats on offer.
    return data.AttachClipboard() && data.IsDataAvailable(static_cast<CLIPFORMAT>(format));
}
