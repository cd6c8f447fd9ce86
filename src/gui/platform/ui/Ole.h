#pragma once

// Clipboard and drag and drop over Qt: registered clipboard formats named by MIME types,
// data sources that render on demand, data objects over offered data, drop targets fed by
// a widget's drag events and the drag loop. Formats cross processes by name:
// "application/x-kez-<name>" for a registered format, with "-header" and "-first" for the
// partial renderings asked for by lindex 1 and 2; CF_HDROP is "text/uri-list" and
// CF_UNICODETEXT and CF_TEXT are "text/plain".
//
// All of it is used on the GUI thread only.

#include "base/platform/win/File.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QObject;

using CLIPFORMAT = WORD;
using DROPEFFECT = DWORD;

inline constexpr CLIPFORMAT CF_TEXT = 1;
inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;
inline constexpr CLIPFORMAT CF_HDROP = 15;

inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
inline constexpr DROPEFFECT DROPEFFECT_LINK = 4;
inline constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;

struct FORMATETC
{
    CLIPFORMAT cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

// Same name, same number, from 0xC000 in the order of first registration; 0 for an
// empty name.
UINT RegisterClipboardFormatW(const wchar_t* name);
// The registered name of a format; empty for the predefined and unknown ones.
std::wstring GetClipboardFormatNameW(CLIPFORMAT format);
// The MIME type of a format for a request's lindex (1 header, 2 header and first row,
// else whole); empty for a format without one.
QString MimeTypeOfFormat(CLIPFORMAT format, LONG lindex = -1);

// ---- Dropped files ----

// Files dropped from the desktop arrive as "text/uri-list". Only existing local paths
// without line breaks are kept, at most kMaxFiles of them; every other entry is skipped
// with its reason.
class CDropFileList
{
public:
    static constexpr std::size_t kMaxFiles = 10000;

    struct Skipped
    {
        std::wstring entry;
        std::wstring reason;
    };

    // checkExists false keeps paths that do not exist (for readers of another machine's lists).
    static CDropFileList FromUriList(const QByteArray& uriList, bool checkExists = true);
    static CDropFileList FromPaths(const std::vector<std::wstring>& paths);

    const std::vector<std::wstring>& GetPaths() const { return m_paths; }
    const std::vector<Skipped>& GetSkipped() const { return m_skipped; }

private:
    std::vector<std::wstring> m_paths;
    std::vector<Skipped> m_skipped;
};

using HDROP = CDropFileList*;

// The number of paths for index 0xFFFFFFFF; else the length of path index in UTF-16 code
// units, copied with a terminating zero into buffer when one of cch characters is given
// (cut to fit). 0 for an index out of range.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT cch);
// Releases a drop list handed out by COleDataObject::GetGlobalData.
void DragFinish(HDROP drop);

// ---- Data sources ----

class COleDropSource;

// The file a data source renders into: a source that keeps a rendering as a QByteArray
// hands it over shared instead of writing a copy of it.
class COleRenderFile : public CMemFile
{
public:
    using CMemFile::CMemFile;
    void ShareBytes(const QByteArray& bytes) { m_shared = bytes; }
    // The shared bytes when some were handed over, else a copy of the written ones.
    QByteArray TakeBytes();

private:
    std::optional<QByteArray> m_shared;
};

// A source of offered data. Reference counted: whoever creates it with new holds one
// reference and gives it back with InternalRelease; the clipboard and a running drag hold
// one each while they offer it.
class COleDataSource
{
public:
    COleDataSource() = default;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    void InternalAddRef() { ++m_refs; }
    void InternalRelease();

    // Offered for rendering on demand: OnRenderFileData is asked each time a reader asks.
    void DelayRenderFileData(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr);
    // Offered with bytes rendered now; answers only requests without a special lindex.
    void CacheGlobalData(CLIPFORMAT format, std::vector<std::uint8_t> block);
    // Kept as given; converted when a reader first asks for it.
    void CacheText(std::wstring text);
    void CacheDropFiles(const std::vector<std::wstring>& paths);
    void Empty();
    bool IsOffered(CLIPFORMAT format) const;

    // Puts the source on the clipboard (the clipboard takes a reference).
    void SetClipboard();
    // Runs the drag loop (or the drag hook) and answers the effect of the drop.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          const RECT* startRect = nullptr, COleDropSource* dropSource = nullptr);

    // Writes the rendering the request asks for into file; false when there is none.
    virtual BOOL OnRenderFileData(FORMATETC* formatEtc, CMemFile* file);

    // A new QMimeData that offers this source (it holds a reference); the caller owns it.
    QMimeData* CreateMimeData();
    QStringList GetMimeTypes() const;
    // The bytes of a MIME type, rendering on demand; none when not offered.
    std::optional<QByteArray> Render(const QString& mimeType);

protected:
    virtual ~COleDataSource() = default;

private:
    struct Entry
    {
        bool delayed = false;
        QByteArray cached;
        // A text not yet converted to cached.
        std::optional<std::wstring> text;
    };
    std::map<CLIPFORMAT, Entry> m_entries;
    int m_refs = 1;
};

// ---- Data objects ----

// The platform's view of offered data: the clipboard or the data of a drag.
class COleDataObject
{
public:
    COleDataObject() = default;
    explicit COleDataObject(const QMimeData* data) { Attach(data); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    void Attach(const QMimeData* data);
    // Attaches the clipboard's current data; false when the clipboard offers none.
    BOOL AttachClipboard();
    void Release() { m_data = nullptr; }
    bool IsAttached() const { return m_data != nullptr; }
    const QMimeData* GetMimeData() const { return m_data; }

    // Whether the format is offered (for a registered format, in any rendering).
    BOOL IsDataAvailable(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr) const;
    // The bytes of the rendering the request asks for; null when not offered.
    std::unique_ptr<CMemFile> GetFileData(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr) const;
    // The same bytes as Qt holds them, without a copy; none when not offered.
    std::optional<QByteArray> GetData(CLIPFORMAT format, const FORMATETC* formatEtc = nullptr) const;
    // CF_HDROP as a drop list (release with DragFinish); null when not offered.
    HDROP GetGlobalData(CLIPFORMAT format) const;
    // CF_UNICODETEXT or CF_TEXT; none when there is no text.
    std::optional<std::wstring> GetText() const;

private:
    const QMimeData* m_data = nullptr;
};

// ---- Drop source and drop target ----

inline constexpr LRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

class COleDropSource
{
public:
    COleDropSource() = default;
    virtual ~COleDropSource() = default;
    // Called whenever the drop effect changes during the drag.
    virtual LRESULT GiveFeedback(DROPEFFECT dropEffect);

    // The picture shown beside the pointer during the drag, with its hot spot.
    void SetDragImage(const QPixmap& image, const QPoint& hotSpot);
    const QPixmap& GetDragImage() const { return m_image; }
    const QPoint& GetHotSpot() const { return m_hotSpot; }

private:
    QPixmap m_image;
    QPoint m_hotSpot;
};

class COleDropTarget
{
public:
    COleDropTarget() = default;
    COleDropTarget(const COleDropTarget&) : COleDropTarget() {}
    COleDropTarget& operator=(const COleDropTarget&) { return *this; }
    // Revokes a registered target.
    virtual ~COleDropTarget();

    // Accepts drops on the window's widget; false for a window without widget or a window
    // that another target is registered for already.
    BOOL Register(CWnd* wnd);
    virtual void Revoke();
    CWnd* GetRegisteredWindow() const { return m_wnd; }

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1 lets OnDrop decide.
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);

private:
    CWnd* m_wnd = nullptr;
    // Qt deletes the filter with the widget, and the widget may go before this target is
    // revoked: both are watched, the window is never reached through m_wnd once registered.
    QPointer<QWidget> m_widget;
    QPointer<QObject> m_filter;
};

// The drop effect a target's answer gives for the allowed effects: the answer when
// allowed, else none.
DROPEFFECT FilterDropEffect(DROPEFFECT answer, DROPEFFECT allowed);

// ---- Drag hook ----

// While set, DoDragDrop runs no drag loop: it hands the offered data to the hook and
// answers its effect. Tests drop the data onto targets from the hook.
struct DragRequest
{
    const QMimeData* data;
    DROPEFFECT allowed;
    COleDropSource* dropSource;
};
using DragHook = std::function<DROPEFFECT(const DragRequest&)>;
void SetDragHook(DragHook hook);

// The mouse buttons held now as MK_LBUTTON, MK_RBUTTON and MK_MBUTTON; tests may fix the
// answer (none gives the real state back).
DWORD GetMouseKeyState();
void SetMouseKeyStateOverride(std::optional<DWORD> keyState);

// Clipboard functions of the platform.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// CF_UNICODETEXT or CF_TEXT takes the text; other formats are refused.
BOOL SetClipboardText(const std::wstring& text);
BOOL IsClipboardFormatAvailable(UINT format);
