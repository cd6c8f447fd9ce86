/*
 * Keeps a row of bands in m_bands, whose order is the order on screen, and mirrors it into a
 * horizontal Qt layout through Relayout. The store and restore functions walk a frame's rebars and
 * turn each band into a fixed-size byte record plus the id of its child window. Restoring matches
 * bands by that id, since handles do not outlive a run, and works only through MoveBand and
 * SetBandInfo, so the layout follows each change.
 */
#include "gui/platform/ui/ReBar.h"

#include "gui/platform/ui/PaneState.h"

#include <QHBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CMFCReBar, "CMFCReBar", CPane, 1)

namespace {

// The fields a band record may set; what restoring leaves out of them.
constexpr UINT kKnownMask = 0x0FFF;
// Text and child are never written to a record, the bitmap is written as zero, and application
// data is stored but not taken back. Applying these fields would overwrite what the running
// program gave the band.
constexpr UINT kNotRestored = RBBIM_TEXT | RBBIM_CHILD | RBBIM_BACKGROUND | RBBIM_LPARAM;

// Offsets of the band record's fields (little-endian, pointer-sized fields 8 bytes).
enum RecordOffset : size_t
{
    // The jumps from 16 to 24, 56 to 64 and 88 to 96 leave 4 bytes each so that the 8-byte fields
    // are aligned. Those gaps and the bytes from 108 to the record's end stay zero.
    kSize = 0,
    kMask = 4,
    kStyle = 8,
    kFore = 12,
    kBack = 16,
    kText = 24,
    kTextLength = 32,
    kImage = 36,
    kChild = 40,
    kMinChildX = 48,
    kMinChildY = 52,
    kWidth = 56,
    kBitmap = 64,
    kId = 72,
    kChildY = 76,
    kMaxChildY = 80,
    kIntegral = 84,
    kIdeal = 88,
    kAppData = 96,
    kHeader = 104,
};

void Put32(BYTE* out, size_t offset, UINT value)
{
    // Shifting fixes the byte order whatever the host's is: 0x0FFF is stored as FF 0F 00 00, and
    // Get32 builds the same value again.
    for (size_t i = 0; i < 4; ++i)
        out[offset + i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

void Put64(BYTE* out, size_t offset, unsigned long long value)
{
    for (size_t i = 0; i < 8; ++i)
        out[offset + i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

UINT Get32(const BYTE* in, size_t offset)
{
    UINT value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<UINT>(in[offset + i]) << (8 * i);
    return value;
}

unsigned long long Get64(const BYTE* in, size_t offset)
{
    unsigned long long value = 0;
    for (size_t i = 0; i < 8; ++i)
        value |= static_cast<unsigned long long>(in[offset + i]) << (8 * i);
    return value;
}

std::wstring ReBarSection(LPCWSTR lpszProfileName, UINT nID)
{
    std::wstring path = kez::ui::GetPaneRegPath(L"Rebar-" + std::to_wstring(static_cast<long>(nID)), lpszProfileName);
    // The section path is used without trailing backslashes; storing and restoring both come
    // through here, so they agree on the name.
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

// The rebars whose parent is the frame.
std::vector<CMFCReBar*> ReBarsOf(CWnd* pFrame)
{
    std::vector<CMFCReBar*> rebars;
    if (!pFrame)
        return rebars;
    for (CWnd* child : pFrame->GetChildren()) {
        auto* rebar = dynamic_cast<CMFCReBar*>(child);
        if (rebar && rebar->GetParent() == pFrame && rebar->GetSafeHwnd())
            rebars.push_back(rebar);
    }
    return rebars;
}

} // namespace

CMFCReBar::CMFCReBar() = default;

CMFCReBar::~CMFCReBar() = default;

BOOL CMFCReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    // Must be set before CreateEx: CreateWidget reads it to choose the spacing between bands.
    m_dwCtrlStyle = dwCtrlStyle;
    return CBasePane::CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

QWidget* CMFCReBar::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget)
{
    auto* holder = new QWidget(parentWidget);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing((m_dwCtrlStyle & RBS_BANDBORDERS) ? 2 : 0);
    // The stretch stays the last item and takes the spare width, so the bands, which Relayout
    // inserts ahead of it, sit together at the start of the row.
    layout->addStretch(1);
    m_holder = holder;
    return holder;
}

BOOL CMFCReBar::AddBar(CWnd* pBar, LPCWSTR pszText, HBITMAP hbmp, DWORD dwStyle)
{
    if (!pBar || !pBar->GetSafeHwnd() || !GetSafeHwnd() || pBar == this)
        return FALSE;
    REBARBANDINFOW band;
    band.cbSize = static_cast<UINT>(kez::ui::kReBarBandRecordSize);
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_IDEALSIZE;
    band.fStyle = dwStyle;
    if (pszText) {
        band.text = pszText;
        band.fMask |= RBBIM_TEXT;
    }
    if (hbmp) {
        band.hbmBack = hbmp;
        band.fMask |= RBBIM_BACKGROUND;
    }
    band.hwndChild = pBar->GetSafeHwnd();
    band.wID = static_cast<UINT>(pBar->GetDlgCtrlID());
    // The child's size hint gives the first sizes. Qt answers -1 for a widget without a hint,
    // which would become a huge unsigned width, hence the floor of 0. Without a widget the sizes
    // stay 0.
    if (QWidget* widget = pBar->GetWidget()) {
        const QSize hint = widget->sizeHint();
        band.cxMinChild = static_cast<UINT>(std::max(hint.width(), 0));
        band.cyMinChild = static_cast<UINT>(std::max(hint.height(), 0));
        band.cyChild = band.cyMinChild;
        band.cx = band.cxMinChild;
        band.cxIdeal = band.cxMinChild;
    }
    m_bands.push_back(band);
    Relayout();
    return TRUE;
}

BOOL CMFCReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCWSTR pszText, DWORD dwStyle)
{
    if (!AddBar(pBar, pszText, nullptr, dwStyle))
        return FALSE;
    // The other overload has just appended this band, so it is the last one. Relayout does not
    // look at colours and need not run again.
    REBARBANDINFOW& band = m_bands.back();
    band.clrFore = clrFore;
    band.clrBack = clrBack;
    band.fMask |= RBBIM_COLORS;
    return TRUE;
}

BOOL CMFCReBar::GetBandInfo(UINT uBand, REBARBANDINFOW& info) const
{
    if (uBand >= m_bands.size())
        return FALSE;
    info = m_bands[uBand];
    return TRUE;
}

BOOL CMFCReBar::SetBandInfo(UINT uBand, const REBARBANDINFOW& info)
{
    if (uBand >= m_bands.size())
        return FALSE;
    REBARBANDINFOW& band = m_bands[uBand];
    // Only the fields named in the mask are copied; the rest of the band keeps its values, so a
    // caller can change one field without reading the band first.
    const UINT mask = info.fMask;
    if (mask & RBBIM_STYLE)
        band.fStyle = info.fStyle;
    if (mask & RBBIM_COLORS) {
        band.clrFore = info.clrFore;
        band.clrBack = info.clrBack;
    }
    if (mask & RBBIM_TEXT)
        band.text = info.text;
    if (mask & RBBIM_IMAGE)
        band.iImage = info.iImage;
    if (mask & RBBIM_CHILD)
        band.hwndChild = info.hwndChild;
    if (mask & RBBIM_CHILDSIZE) {
        band.cxMinChild = info.cxMinChild;
        band.cyMinChild = info.cyMinChild;
        band.cyChild = info.cyChild;
        band.cyMaxChild = info.cyMaxChild;
        band.cyIntegral = info.cyIntegral;
    }
    if (mask & RBBIM_SIZE)
        band.cx = info.cx;
    if (mask & RBBIM_BACKGROUND)
        band.hbmBack = info.hbmBack;
    if (mask & RBBIM_ID)
        band.wID = info.wID;
    if (mask & RBBIM_IDEALSIZE)
        band.cxIdeal = info.cxIdeal;
    if (mask & RBBIM_LPARAM)
        band.lParam = info.lParam;
    if (mask & RBBIM_HEADERSIZE)
        band.cxHeader = info.cxHeader;
    // The band's own mask gathers the fields set so far; it never loses a bit here, and bits
    // outside the known fields are dropped.
    band.fMask |= mask & kKnownMask;
    Relayout();
    return TRUE;
}

BOOL CMFCReBar::MoveBand(UINT uFrom, UINT uTo)
{
    if (uFrom >= m_bands.size() || uTo >= m_bands.size())
        return FALSE;
    if (uFrom != uTo) {
        // The copy is needed because erase destroys the element. uTo is the index in the finished
        // row: moving 0 to 2 in A, B, C erases A and inserts it at the end, giving B, C, A.
        REBARBANDINFOW band = m_bands[uFrom];
        m_bands.erase(m_bands.begin() + uFrom);
        m_bands.insert(m_bands.begin() + uTo, band);
        Relayout();
    }
    return TRUE;
}

int CMFCReBar::IDToIndex(UINT uBandID) const
{
    for (size_t i = 0; i < m_bands.size(); ++i) {
        // Asks the live child window for its id and does not use the band's wID, which SetBandInfo
        // can change. A band whose window is gone never matches, and with duplicate ids the first
        // band wins.
        const CWnd* child = CWnd::FromHandlePermanent(m_bands[i].hwndChild);
        if (child && static_cast<UINT>(child->GetDlgCtrlID()) == uBandID)
            return static_cast<int>(i);
    }
    return -1;
}

void CMFCReBar::Relayout()
{
    if (!m_holder)
        return;
    auto* layout = qobject_cast<QHBoxLayout*>(m_holder->layout());
    if (!layout)
        return;
    int position = 0;
    for (const REBARBANDINFOW& band : m_bands) {
        const CWnd* child = CWnd::FromHandlePermanent(band.hwndChild);
        QWidget* widget = child ? child->GetWidget() : nullptr;
        if (!widget)
            continue;
        // Each widget is taken out and put back at the next position, so the bands end up in
        // m_bands order ahead of the stretch. position counts only bands that have a widget; one
        // whose window is gone leaves no hole.
        layout->removeWidget(widget);
        layout->insertWidget(position++, widget);
        // The cap keeps a very large stored width from turning into a negative int: 0xFFFFFFFF
        // becomes 32767.
        widget->setMinimumWidth(static_cast<int>(std::min<UINT>(band.cxMinChild, 0x7FFF)));
        widget->setVisible(!(band.fStyle & RBBS_HIDDEN));
    }
}

namespace kez::ui {

std::array<BYTE, kReBarBandRecordSize> EncodeReBarBand(const REBARBANDINFOW& info)
{
    std::array<BYTE, kReBarBandRecordSize> record{};
    BYTE* out = record.data();
    Put32(out, kSize, static_cast<UINT>(kReBarBandRecordSize));
    // Text and child are dropped from the mask because their fields are written as zero: a pointer
    // or handle means nothing in a later run. The background bit may remain although the bitmap is
    // zero too, so a reader must mask it out.
    Put32(out, kMask, info.fMask & kKnownMask & ~(RBBIM_CHILD | RBBIM_TEXT));
    Put32(out, kStyle, info.fStyle);
    Put32(out, kFore, info.clrFore);
    Put32(out, kBack, info.clrBack);
    Put64(out, kText, 0);
    Put32(out, kTextLength, 0);
    Put32(out, kImage, static_cast<UINT>(info.iImage));
    Put64(out, kChild, 0);
    Put32(out, kMinChildX, info.cxMinChild);
    Put32(out, kMinChildY, info.cyMinChild);
    Put32(out, kWidth, info.cx);
    Put64(out, kBitmap, 0);
    Put32(out, kId, info.wID);
    Put32(out, kChildY, info.cyChild);
    Put32(out, kMaxChildY, info.cyMaxChild);
    Put32(out, kIntegral, info.cyIntegral);
    Put32(out, kIdeal, info.cxIdeal);
    Put64(out, kAppData, static_cast<unsigned long long>(info.lParam));
    Put32(out, kHeader, info.cxHeader);
    return record;
}

bool DecodeReBarBand(const BYTE* record, size_t size, REBARBANDINFOW& info)
{
    // info is left untouched when the record is refused.
    if (!record || size != kReBarBandRecordSize || Get32(record, kSize) != kReBarBandRecordSize)
        return false;
    info = REBARBANDINFOW{};
    info.cbSize = static_cast<UINT>(kReBarBandRecordSize);
    // The mask may still name fields that are not decoded, such as the background, which then hold
    // their defaults. Passing the result straight to SetBandInfo would clear them in the band, so
    // RestoreReBarBandLayout removes those bits first.
    info.fMask = Get32(record, kMask) & kKnownMask;
    info.fStyle = Get32(record, kStyle);
    info.clrFore = Get32(record, kFore);
    info.clrBack = Get32(record, kBack);
    info.iImage = static_cast<int>(Get32(record, kImage));
    info.cxMinChild = Get32(record, kMinChildX);
    info.cyMinChild = Get32(record, kMinChildY);
    info.cx = Get32(record, kWidth);
    info.wID = Get32(record, kId);
    info.cyChild = Get32(record, kChildY);
    info.cyMaxChild = Get32(record, kMaxChildY);
    info.cyIntegral = Get32(record, kIntegral);
    info.cxIdeal = Get32(record, kIdeal);
    info.lParam = static_cast<LPARAM>(Get64(record, kAppData));
    info.cxHeader = Get32(record, kHeader);
    return true;
}

BOOL StoreReBarBandLayout(CWnd* pFrame, LPCWSTR lpszProfileName)
{
    BOOL result = TRUE;
    // One rebar that cannot be stored makes the result FALSE, but the others are still written.
    for (CMFCReBar* rebar : ReBarsOf(pFrame)) {
        const UINT count = rebar->GetBandCount();
        std::vector<BYTE> records;
        std::vector<BYTE> ids;
        records.reserve(count * kReBarBandRecordSize);
        ids.reserve(count * kReBarBandIdSize);
        for (UINT i = 0; i < count; ++i) {
            REBARBANDINFOW band;
            rebar->GetBandInfo(i, band);
            const auto record = EncodeReBarBand(band);
            records.insert(records.end(), record.begin(), record.end());
            BYTE id[kReBarBandIdSize] = {};
            const CWnd* child = CWnd::FromHandlePermanent(band.hwndChild);
            // A band whose window is gone gets id 0 and keeps its record, so that entry i of the
            // ids always belongs to record i.
            const auto childId = child ? static_cast<unsigned long long>(child->GetDlgCtrlID()) : 0ULL;
            Put64(id, 0, childId);
            ids.insert(ids.end(), id, id + kReBarBandIdSize);
        }
        StateSection section(ReBarSection(lpszProfileName, static_cast<UINT>(rebar->GetDlgCtrlID())), true);
        if (!section.IsOpen() || !section.WriteBinary(L"RBI", records) || !section.WriteBinary(L"IDs", ids))
            result = FALSE;
    }
    return result;
}

BOOL RestoreReBarBandLayout(CWnd* pFrame, LPCWSTR lpszProfileName)
{
    BOOL result = TRUE;
    for (CMFCReBar* rebar : ReBarsOf(pFrame)) {
        const UINT count = rebar->GetBandCount();
        StateSection section(ReBarSection(lpszProfileName, static_cast<UINT>(rebar->GetDlgCtrlID())), false);
        std::vector<BYTE> records;
        std::vector<BYTE> ids;
        // A value larger than the rebar's bands need reads as missing.
        const auto recordBytes = static_cast<DWORD>(count * kReBarBandRecordSize);
        const auto idBytes = static_cast<DWORD>(count * kReBarBandIdSize);
        if (!section.IsOpen() || !section.ReadBinary(L"RBI", records, recordBytes) ||
            !section.ReadBinary(L"IDs", ids, idBytes) || records.size() != recordBytes || ids.size() != idBytes) {
            result = FALSE;
            continue;
        }
        std::vector<REBARBANDINFOW> saved(count);
        bool valid = true;
        // All records are decoded before the first band moves, so one bad record cannot leave the
        // rebar half restored.
        for (UINT i = 0; i < count && valid; ++i)
            valid = DecodeReBarBand(records.data() + i * kReBarBandRecordSize, kReBarBandRecordSize, saved[i]);
        if (!valid) {
            result = FALSE;
            continue;
        }
        for (UINT i = 0; i < count; ++i) {
            const unsigned long long childId = Get64(ids.data() + i * kReBarBandIdSize, 0);
            // The stored id has 64 bits and the lookup takes 32; a larger value would be cut down
            // and could match another band.
            if (childId > 0xFFFFFFFFULL)
                continue;
            const int from = rebar->IDToIndex(static_cast<UINT>(childId));
            if (from < 0)
                continue;
            // Places are filled from the left, so with distinct ids the bands before i are already
            // settled. If the row is 10, 20, 30 and 30, 10, 20 was saved, the first step moves
            // index 2 to 0 and the other two are then in place.
            rebar->MoveBand(static_cast<UINT>(from), i);
            REBARBANDINFOW info = saved[i];
            info.fMask &= ~kNotRestored;
            // The band now stands at i, so the record with the same index belongs to it.
            rebar->SetBandInfo(i, info);
        }
    }
    return result;
}

} // namespace kez::ui
