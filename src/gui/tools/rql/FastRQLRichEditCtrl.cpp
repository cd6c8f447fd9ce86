/*
 * Colours text in a rich edit control while it is edited, telling apart normal text, '...'
 * strings, [...] brackets, block comments and line comments. One byte per line holds the state the
 * line ends in plus a flag saying that the line is formatted, so a line can be coloured from the
 * state of the line before it. An edit first runs ColorizeLine without formatting to bring the
 * states up to date, then formats the lines in view, and a timer formats the lines below. The line
 * table must match the control's line count before a walk, which UpdateLineCount and ColorizeAll
 * see to.
 */
#include "gui/tools/rql/FastRQLRichEditCtrl.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/ScrollDefs.h"

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The notifications that formatting and selecting would raise themselves.
constexpr DWORD kQuietMask = ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE;
// Size of the first portion RecolorFrom reads; later portions grow fourfold, so 64, 256, then 1024
// lines.
constexpr int kWalkPortionLines = 64;

// Heights are in twips, 20 to a point, so 160 is 8 points. The mask names size, colour and face
// only, so applying the format leaves other attributes such as bold as they are.
CHARFORMAT2W MakeFormat(COLORREF color)
{
    CHARFORMAT2W cf;
    cf.cbSize = sizeof(CHARFORMAT2W);
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    cf.dwEffects = 0;
    cf.yHeight = 160;
    cf.crTextColor = color;
    cf.bCharSet = 0;
    std::wcscpy(cf.szFaceName, L"Courier New");
    return cf;
}

// Takes the size in points: 10 becomes a yHeight of 200. A longer face name is cut to fit the
// array with its terminator, and a null face gives an empty name. dwMask is not touched, so which
// of these fields take effect depends on the mask the format already has.
void SetFormatFont(CHARFORMAT2W& cf, int size, COLORREF color, const wchar_t* face)
{
    cf.yHeight = size * 20;
    cf.crTextColor = color;
    const std::size_t length = face ? std::min<std::size_t>(std::wcslen(face), std::size(cf.szFaceName) - 1) : 0;
    std::wmemcpy(cf.szFaceName, face ? face : L"", length);
    cf.szFaceName[length] = L'\0';
}

bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

// Stream-in callback: the cookie is the open FILE. Zero bytes read ends the stream, and a nonzero
// result aborts it and becomes the stream's dwError.
DWORD ReadFileChunk(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* read)
{
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    *read = static_cast<LONG>(std::fread(buffer, 1, static_cast<std::size_t>(cb), file));
    return std::ferror(file) ? 1 : 0;
}

// Masks the change, scroll and selection notifications for its lifetime.
class CQuietEvents
{
public:
    explicit CQuietEvents(CRichEditCtrl& rich) : m_rich(rich), m_mask(rich.GetEventMask())
    {
        // The full previous mask is kept, not just the three bits, so nested instances unwind
        // correctly: the inner one puts back the reduced mask and the outer one the original.
        m_rich.SetEventMask(m_mask & ~kQuietMask);
    }
    ~CQuietEvents() { m_rich.SetEventMask(m_mask); }
    CQuietEvents(const CQuietEvents&) = delete;
    CQuietEvents& operator=(const CQuietEvents&) = delete;

private:
    CRichEditCtrl& m_rich;
    DWORD m_mask;
};

} // namespace

// EN_CHANGE and EN_VSCROLL are notifications meant for the parent; reflection brings them back to
// this class.
BEGIN_MESSAGE_MAP(CFastRQLRichEditCtrl, CRichEditCtrl)
ON_WM_CREATE()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_GETDLGCODE, &CFastRQLRichEditCtrl::OnGetDlgCode)
ON_CONTROL_REFLECT(EN_CHANGE, &CFastRQLRichEditCtrl::OnChange)
ON_CONTROL_REFLECT(EN_VSCROLL, &CFastRQLRichEditCtrl::OnVScrollNotify)
END_MESSAGE_MAP()

CFastRQLRichEditCtrl::CFastRQLRichEditCtrl()
    : m_cfBracket(MakeFormat(RGB(128, 0, 0))), m_cfNormal(MakeFormat(RGB(0, 0, 0))),
      m_cfString(MakeFormat(RGB(0, 128, 128))), m_cfComment(MakeFormat(RGB(0, 128, 0)))
{
}

CFastRQLRichEditCtrl::~CFastRQLRichEditCtrl()
{
    // Stopped while the object is still this class, so no tick reaches a half-destroyed one.
    if (m_bTimerRunning && GetSafeHwnd())
        KillTimer(kTimerId);
    // The table always comes from malloc, calloc or realloc, so it must be released with free.
    std::free(m_pLineStates);
}

// Without recolor the new format reaches only text formatted from now on. Setting several formats
// in a row is cheaper with recolor on the last one alone, as ColorizeAll walks the whole text.
void CFastRQLRichEditCtrl::ReplaceFormat(CHARFORMAT2W& target, const CHARFORMAT2W& cf, bool recolor)
{
    target = cf;
    if (recolor)
        ColorizeAll();
}

void CFastRQLRichEditCtrl::ReplaceFont(CHARFORMAT2W& target, int size, COLORREF color, const wchar_t* face,
                                       bool recolor)
{
    SetFormatFont(target, size, color, face);
    if (recolor)
        ColorizeAll();
}

void CFastRQLRichEditCtrl::SetBracketFormat(const CHARFORMAT2W& cf, bool recolor)
{
    ReplaceFormat(m_cfBracket, cf, recolor);
}

void CFastRQLRichEditCtrl::SetNormalFormat(const CHARFORMAT2W& cf, bool recolor)
{
    ReplaceFormat(m_cfNormal, cf, recolor);
}

void CFastRQLRichEditCtrl::SetStringFormat(const CHARFORMAT2W& cf, bool recolor)
{
    ReplaceFormat(m_cfString, cf, recolor);
}

void CFastRQLRichEditCtrl::SetCommentFormat(const CHARFORMAT2W& cf, bool recolor)
{
    ReplaceFormat(m_cfComment, cf, recolor);
}

void CFastRQLRichEditCtrl::SetBracketFont(int size, COLORREF color, const wchar_t* face, bool recolor)
{
    ReplaceFont(m_cfBracket, size, color, face, recolor);
}

void CFastRQLRichEditCtrl::SetNormalFont(int size, COLORREF color, const wchar_t* face, bool recolor)
{
    ReplaceFont(m_cfNormal, size, color, face, recolor);
}

void CFastRQLRichEditCtrl::SetStringFont(int size, COLORREF color, const wchar_t* face, bool recolor)
{
    ReplaceFont(m_cfString, size, color, face, recolor);
}

void CFastRQLRichEditCtrl::SetCommentFont(int size, COLORREF color, const wchar_t* face, bool recolor)
{
    ReplaceFont(m_cfComment, size, color, face, recolor);
}

// An interval of 0 or fewer than one line per tick turns background colouring off. This does not
// start or re-time a timer: a new interval counts from the next StartBackgroundColoring, while a
// new line quota counts from the next tick.
void CFastRQLRichEditCtrl::SetBackgroundColoring(UINT interval, int linesPerTick)
{
    if (m_bTimerRunning && (interval == 0 || linesPerTick < 1))
        StopBackgroundColoring();
    m_nTimerInterval = interval;
    m_nLinesPerTick = linesPerTick;
}

// Replaces the control's text with the file's, read as plain text. The line table and the colours
// are not rebuilt here; ColorizeAll does both.
BOOL CFastRQLRichEditCtrl::LoadFromFile(const wchar_t* path)
{
    if (!path || !*path)
        return FALSE;
    std::FILE* file = std::fopen(kez::utils::WideToUtf8(path).c_str(), "rb");
    if (!file)
        return FALSE;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(file);
    es.pfnCallback = &ReadFileChunk;
    // The message returns after the last callback, so the file can be closed right behind it.
    SendMessage(EM_STREAMIN, static_cast<WPARAM>(SF_TEXT), reinterpret_cast<LPARAM>(&es));
    std::fclose(file);
    return es.dwError == 0 ? TRUE : FALSE;
}

// Reads a line without its break and returns its length; a line that does not exist gives an empty
// text and 0. For "ab" followed by a carriage return LineLength is 2, so 3 characters are read and
// the last is cut. A length of 0 or more limits the characters read instead.
int CFastRQLRichEditCtrl::GetTrimmedLine(int line, std::wstring& text, int length) const
{
    text.clear();
    const int index = LineIndex(line);
    if (index < 0)
        return 0;
    // The line's break is not part of LineLength; it is read along and cut.
    const int own = length < 0 ? LineLength(index) + 1 : length;
    if (own <= 0)
        return 0;
    text.resize(static_cast<std::size_t>(own));
    const int copied = GetLine(line, text.data(), own);
    // Fewer characters than asked for may come back, as on a last line that has no break.
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    if (!text.empty() && IsLineBreak(text.back())) {
        text.pop_back();
        if (!text.empty() && text.back() == L'\r')
            text.pop_back();
    }
    return static_cast<int>(text.size());
}

// Returns the raw byte, formatted flag included, so callers mask it with kStateMask. Lines outside
// the table give 0.
BYTE CFastRQLRichEditCtrl::GetLineState(int line) const
{
    return line >= 0 && line < m_nLineCount && m_pLineStates ? m_pLineStates[line] : 0;
}

const CHARFORMAT2W& CFastRQLRichEditCtrl::FormatOfState(int state) const
{
    switch (state) {
    case eStateBracket:
        return m_cfBracket;
    case eStateString:
        return m_cfString;
    case eStateBlockComment:
    case eStateLineComment:
        return m_cfComment;
    default:
        return m_cfNormal;
    }
}

// Masking the value also clears kFormatted: storing a state, even an unchanged one, marks the line
// for formatting again. Lines outside the table are ignored, so m_nLineCount must be set before a
// walk.
void CFastRQLRichEditCtrl::StoreState(int line, int state)
{
    if (line >= 0 && line < m_nLineCount && m_pLineStates)
        m_pLineStates[line] = static_cast<BYTE>(state & kStateMask);
}

// Keeps the table valid on failure, since realloc leaves the old block alone. The minimum of one
// byte avoids a realloc to size zero.
bool CFastRQLRichEditCtrl::ResizeStates(int count)
{
    auto* states = static_cast<BYTE*>(std::realloc(m_pLineStates, static_cast<std::size_t>(std::max(count, 1))));
    if (!states) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", true);
        return false;
    }
    m_pLineStates = states;
    return true;
}

// Starts the table over with a single normal line, whatever the control held before.
void CFastRQLRichEditCtrl::PreSubclassWindow()
{
    CRichEditCtrl::PreSubclassWindow();
    SetDefaultCharFormat(m_cfNormal);
    std::free(m_pLineStates);
    m_pLineStates = static_cast<BYTE*>(std::malloc(1));
    if (!m_pLineStates) {
        m_nLineCount = 0;
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", true);
        return;
    }
    m_pLineStates[0] = eStateNormal;
    m_nLineCount = 1;
}

int CFastRQLRichEditCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (Default() == -1)
        return -1;
    SetDefaultCharFormat(m_cfNormal);
    // A control made as one starts as a subclassed one does.
    if (!m_pLineStates) {
        m_pLineStates = static_cast<BYTE*>(std::malloc(1));
        if (!m_pLineStates) {
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", true);
            return 0;
        }
        m_pLineStates[0] = eStateNormal;
        m_nLineCount = 1;
    }
    return 0;
}

// Formats the part of the range at or after minStart and skips it if nothing is left. With
// minStart 7, the range 6 to 10 is formatted from 7 to 10; -1 means no limit. Returns end.
long CFastRQLRichEditCtrl::SetFormatRange(long start, long end, const CHARFORMAT2W& cf, long minStart)
{
    const long from = std::max(start, minStart);
    if (from < end && !SetRangeCharFormat(from, end, cf))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return end;
}

int CFastRQLRichEditCtrl::ColorizeLineQuiet(std::wstring_view text, long pos, bool apply, int line, bool quiet)
{
    // Without apply nothing is formatted, so there are no notifications to mask.
    if (apply && quiet) {
        const CQuietEvents quietEvents(*this);
        return ColorizeLine(text, pos, apply, line);
    }
    return ColorizeLine(text, pos, apply, line);
}

// Walks text, which must begin at the start of line, and stores the end state of the lines it
// passes. With apply it also formats the parts from pos on. "a 'b' // c" gives normal 0-2, string
// 2-5, normal 5-6 and comment 6-10, and the line is stored as ending in a line comment. A negative
// line is looked up from pos. Returns the state at the end of the walk.
int CFastRQLRichEditCtrl::ColorizeLine(std::wstring_view text, long pos, bool apply, int line)
{
    if (line < 0)
        line = static_cast<int>(LineFromChar(pos));
    const long base = LineIndex(line);
    int state = eStateNormal;
    if (line > 0) {
        const int before = GetLineState(line - 1) & kStateMask;
        // A line comment ends with its line; an unknown state starts normal.
        state = before == eStateLineComment || before == eStateNone ? eStateNormal : before;
    }
    m_bWalkStopped = false;
    if (text.empty()) {
        // An empty line passes its predecessor's state on, so a block comment or string continues
        // across it.
        StoreState(line, state);
        if (apply) {
            // The typing format of an empty line matters only where the caret stands on it.
            long selStart = 0;
            long selEnd = 0;
            GetSel(selStart, selEnd);
            if (selStart == selEnd && selStart == base && !SetWordCharFormat(FormatOfState(state)))
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            if (line >= 0 && line < m_nLineCount && m_pLineStates)
                m_pLineStates[line] |= kFormatted;
        }
        return state;
    }

    // The walk still starts at the line's beginning, as the state at pos depends on what stands
    // before it; only the formatting is held back.
    const long minStart = apply ? pos : -1;
    const auto format = [&](long from, long to, const CHARFORMAT2W& cf) {
        if (apply)
            SetFormatRange(base + from, base + to, cf, minStart);
    };
    const long size = static_cast<long>(text.size());
    // Start of the part not formatted yet; the walk formats up to a state change and moves it
    // there.
    long mark = 0;
    long end = size;
    // A '*' before this index belongs to the marker that opened the block comment.
    long blockBodyStart = 0;
    bool stopped = false;
    for (long i = 0; i < size; ++i) {
        const wchar_t c = text[static_cast<std::size_t>(i)];
        if (IsLineBreak(c)) {
            // A carriage return with a line feed counts as one break, and either character alone
            // as one too.
            const long breakEnd =
                (c == L'\r' && i + 1 < size && text[static_cast<std::size_t>(i + 1)] == L'\n') ? i + 2 : i + 1;
            // Here a line comment's line is stored as normal, while a walk over that line alone
            // stores it as a line comment. Both let the next line start normal.
            if (state == eStateLineComment) {
                format(mark, breakEnd, m_cfComment);
                mark = breakEnd;
                state = eStateNormal;
            }
            // If the line already ends in this state, the lines after it start as they did before,
            // so their stored states still hold and the walk can stop.
            if (line < m_nLineCount && (GetLineState(line) & kStateMask) == state) {
                end = breakEnd;
                stopped = true;
                break;
            }
            StoreState(line, state);
            ++line;
            // The loop's own increment then lands on the first character of the next line.
            i = breakEnd - 1;
            blockBodyStart = breakEnd;
            continue;
        }
        const wchar_t next = i + 1 < size ? text[static_cast<std::size_t>(i + 1)] : L'\0';
        switch (state) {
        case eStateNormal:
            if (c == L'/' && (next == L'/' || next == L'*')) {
                format(mark, i, m_cfNormal);
                mark = i;
                state = next == L'/' ? eStateLineComment : eStateBlockComment;
                // The marker's second character is part of it, so "/*/" does not close.
                ++i;
                blockBodyStart = i + 1;
            } else if (c == L'\'') {
                format(mark, i, m_cfNormal);
                mark = i;
                state = eStateString;
            } else if (c == L'[') {
                format(mark, i, m_cfNormal);
                mark = i;
                state = eStateBracket;
            }
            break;
        case eStateBlockComment:
            if (c == L'/' && i - 1 >= blockBodyStart && text[static_cast<std::size_t>(i - 1)] == L'*') {
                format(mark, i + 1, m_cfComment);
                mark = i + 1;
                state = eStateNormal;
            }
            break;
        case eStateString:
            if (c == L'\'') {
                format(mark, i + 1, m_cfString);
                mark = i + 1;
                state = eStateNormal;
            }
            break;
        case eStateBracket:
            if (c == L']') {
                format(mark, i + 1, m_cfBracket);
                mark = i + 1;
                state = eStateNormal;
            }
            break;
        default:
            break;
        }
    }
    // The last part has no closing character to trigger its formatting, so it is done here.
    if (apply && state != eStateNone)
        format(mark, end, FormatOfState(state));
    m_bWalkStopped = stopped;
    // The store is needed after an early stop too: it clears kFormatted, so an edit that leaves
    // the line's end state unchanged still gets its line formatted again.
    if (stopped || line < m_nLineCount)
        StoreState(line, state);
    else if (line > m_nLineCount)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return state;
}

// Probes a point just inside the lower left corner of the formatting rectangle, so a line that is
// only partly visible there counts as well.
int CFastRQLRichEditCtrl::GetLastVisibleLine() const
{
    RECT rect;
    GetRect(&rect);
    POINT point;
    point.x = rect.left + 1;
    point.y = rect.bottom - 2;
    return static_cast<int>(LineFromChar(CharFromPos(point)));
}

void CFastRQLRichEditCtrl::FormatLine(int line)
{
    // The walk with apply formats every part of the line, the normal ones included, so the
    // line needs no normal format beforehand.
    std::wstring text;
    GetTrimmedLine(line, text);
    ColorizeLine(text, -1, true, line);
    if (line < m_nLineCount && m_pLineStates)
        m_pLineStates[line] |= kFormatted;
}

// Formats the lines in view that lack kFormatted, from the line of pos on, or all of them when pos
// is negative. The line of pos is formatted from pos onwards. Returns the line below the view,
// where background colouring takes over.
int CFastRQLRichEditCtrl::ColorizeVisibleLines(long pos)
{
    const int firstVisible = GetFirstVisibleLine();
    const int lastVisible = GetLastVisibleLine();
    const int posLine = pos >= 0 ? static_cast<int>(LineFromChar(pos)) : -1;
    const int start = pos >= 0 ? std::max(firstVisible, posLine) : firstVisible;

    SetRedraw(FALSE);
    long selStart = 0;
    long selEnd = 0;
    GetSel(selStart, selEnd);
    // Keeps OnVScrollNotify from starting a second pass inside this one.
    m_bColoring = true;
    {
        const CQuietEvents quiet(*this);
        for (int line = start; line <= lastVisible && line < m_nLineCount; ++line) {
            if (m_pLineStates[line] & kFormatted)
                continue;
            if (line != posLine) {
                FormatLine(line);
                continue;
            }
            std::wstring text;
            GetTrimmedLine(line, text);
            ColorizeLine(text, pos, true, line);
            m_pLineStates[line] |= kFormatted;
        }
        // Setting the selection again also resets the typing format to the text's own.
        SetSel(selStart, selEnd);
        if (const int nowFirst = GetFirstVisibleLine(); nowFirst != firstVisible)
            LineScroll(firstVisible - nowFirst);
    }
    m_bColoring = false;
    SetRedraw(TRUE);
    Invalidate(FALSE);
    return lastVisible + 1;
}

// Sets the line the timer goes on from, even when background colouring is off. Setting a timer
// with the same id replaces the running one, so repeated edits do not pile up timers.
void CFastRQLRichEditCtrl::StartBackgroundColoring(int lastVisiblePlusOne)
{
    m_nTimerLine = static_cast<std::uint32_t>(std::max(lastVisiblePlusOne, 0));
    if (m_nTimerInterval != 0 && m_nLinesPerTick >= 1 && GetSafeHwnd()) {
        SetTimer(kTimerId, m_nTimerInterval);
        m_bTimerRunning = true;
    }
}

// Recolours after a change at pos, or at the start of the selection if pos is negative. States
// come first, without formatting; the lines whose states were stored lose kFormatted and are then
// picked up by the pass over the view or by the timer.
void CFastRQLRichEditCtrl::RecolorFrom(long pos)
{
    if (pos < 0) {
        long selEnd = 0;
        GetSel(pos, selEnd);
    }
    // The walk usually stops within a few lines: the text is read in portions, each ending
    // before a line break, so that a portion's last line is stored as computed.
    int line = static_cast<int>(LineFromChar(pos));
    for (int portion = kWalkPortionLines;; portion *= 4) {
        const int next = line + portion;
        const bool last = next >= GetLineCount();
        ColorizeLine(GetTextRange(LineIndex(line), last ? -1 : LineIndex(next) - 1), -1, false, line);
        if (last || m_bWalkStopped)
            break;
        line = next;
    }
    StartBackgroundColoring(ColorizeVisibleLines(pos));
}

// Rebuilds the table and formats the text anew. If there is no memory, the old table and the
// colours stay as they were.
void CFastRQLRichEditCtrl::ColorizeAll()
{
    const int count = GetLineCount();
    auto* states = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(std::max(count, 1)), 1));
    if (!states) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", true);
        return;
    }
    std::free(m_pLineStates);
    m_pLineStates = states;
    // Must precede the walk, which stores states only for lines below this count.
    m_nLineCount = count;
    ColorizeLine(GetTextRange(0, -1), -1, false, 0);

    // The lines in view are formatted at once; the caret and the view stay where they are.
    // They are measured before painting stops: the layout catches up only afterwards.
    const int firstVisible = GetFirstVisibleLine();
    const int lastVisible = GetLastVisibleLine();
    SetRedraw(FALSE);
    long selStart = 0;
    long selEnd = 0;
    GetSel(selStart, selEnd);
    m_bColoring = true;
    {
        const CQuietEvents quiet(*this);
        // Text out of view shows the normal format until it is scrolled to or the timer reaches
        // it.
        SetFormatRange(0, GetTextLength(), m_cfNormal, -1);
        for (int line = firstVisible; line <= lastVisible && line < m_nLineCount; ++line) {
            std::wstring text;
            if (GetTrimmedLine(line, text) == 0)
                continue;
            ColorizeLine(text, -1, true, line);
            m_pLineStates[line] |= kFormatted;
        }
        SetSel(selStart, selEnd);
        if (const int nowFirst = GetFirstVisibleLine(); nowFirst != firstVisible)
            LineScroll(firstVisible - nowFirst);
    }
    m_bColoring = false;
    SetRedraw(TRUE);
    Invalidate(FALSE);
    StartBackgroundColoring(lastVisible + 1);
}

// Brings the table in line with the control's line count and computes the states around the
// change; it formats nothing. An edit that keeps the line count returns at once.
void CFastRQLRichEditCtrl::UpdateLineCount()
{
    const int count = GetLineCount();
    if (count == m_nLineCount || !m_pLineStates)
        return;
    // Lines appear or go just before the caret's line (typing, pasting, deleting), so the
    // states of the lines after it move with their lines.
    const int caretLine = static_cast<int>(LineFromChar(-1));
    if (count > m_nLineCount) {
        const int added = count - m_nLineCount;
        if (!ResizeStates(count))
            return;
        const int at = std::clamp(caretLine - added + 1, 0, m_nLineCount);
        std::memmove(m_pLineStates + at + added, m_pLineStates + at, static_cast<std::size_t>(m_nLineCount - at));
        std::memset(m_pLineStates + at, 0, static_cast<std::size_t>(added));
        // The split line is computed anew too; the walk cannot stop before the new lines.
        if (at > 0)
            m_pLineStates[at - 1] = eStateNone;
        m_nLineCount = count;
        const int from = std::max(at - 1, 0);
        ColorizeLine(GetTextRange(LineIndex(from), -1), -1, false, from);
        return;
    }
    const int removed = m_nLineCount - count;
    const int at = std::clamp(caretLine + 1, 0, m_nLineCount);
    const int tail = std::max(m_nLineCount - at - removed, 0);
    std::memmove(m_pLineStates + at, m_pLineStates + at + removed, static_cast<std::size_t>(tail));
    m_nLineCount = count;
    // Forgetting the joined line's state keeps the walk from stopping there on a stale match.
    m_pLineStates[std::min(caretLine, m_nLineCount - 1)] = eStateNone;
    ColorizeLine(GetTextRange(LineIndex(caretLine), -1), -1, false, caretLine);
}

// Gives text typed at the start of the line the format of the state the line before ends in. If
// that state is unknown, the typing format stays as it is.
void CFastRQLRichEditCtrl::SetInsertionFormatForLine(int line)
{
    int state = eStateNormal;
    if (line > 0) {
        state = GetLineState(line - 1) & kStateMask;
        if (state == eStateNone)
            return;
    }
    if (!SetWordCharFormat(FormatOfState(state)))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// Yields a null character before the start of the text or where nothing can be read, so callers
// can look at neighbours without range checks.
wchar_t CFastRQLRichEditCtrl::CharAt(long pos) const
{
    if (pos < 0)
        return L'\0';
    const std::wstring one = GetTextRange(pos, pos + 1);
    return one.empty() ? L'\0' : one.front();
}

long CFastRQLRichEditCtrl::FindCommentSlashBefore(UINT typed, long pos, bool& blockStart) const
{
    blockStart = false;
    if (pos < 1 || CharAt(pos - 1) != L'/')
        return -1;
    if (typed == '*') {
        blockStart = true;
        return pos - 1;
    }
    if (typed == '/')
        return pos - 1;
    const wchar_t after = CharAt(pos + 1);
    return after == L'/' || after == L'*' ? pos - 1 : -1;
}

// Returns pos itself, not the star's index; callers test only for a result of 0 or more.
long CFastRQLRichEditCtrl::IsStarBefore(long pos) const
{
    return pos >= 1 && CharAt(pos - 1) == L'*' ? pos : -1;
}

void CFastRQLRichEditCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    long p = 0;
    long selEnd = 0;
    // Taken before the character goes in, so p is where it stands afterwards.
    GetSel(p, selEnd);
    Default();
    const int line = static_cast<int>(LineFromChar(-1));
    bool blockStart = false;
    switch (nChar) {
    case L'\r':
        UpdateLineCount();
        SetInsertionFormatForLine(line);
        break;
    case L'\'':
        RecolorFrom(p);
        // If the quote closed a string, what is typed next must not go on in the string format.
        if ((GetLineState(line) & kStateMask) == eStateNormal && !SetWordCharFormat(m_cfNormal))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        break;
    case L'[':
        RecolorFrom(p);
        break;
    case L']':
        RecolorFrom(p);
        if (!SetWordCharFormat(m_cfNormal))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        break;
    case L'*':
    case L'/': {
        // The new marker changes the end states from its line on; the walk finds how far.
        if (const long slash = FindCommentSlashBefore(nChar, p, blockStart); slash >= 0) {
            RecolorFrom(slash);
            break;
        }
        const bool closesBlock = nChar == L'*' ? CharAt(p + 1) == L'/' : CharAt(p - 1) == L'*';
        // A slash typed in front of a '*' or '/' opens a comment as well.
        const bool opensComment = nChar == L'/' && (CharAt(p + 1) == L'*' || CharAt(p + 1) == L'/');
        if (closesBlock || opensComment)
            RecolorFrom(p);
        break;
    }
    // Backspace is dealt with in OnKeyDown, where the removed character can still be read.
    case 8:
        break;
    default:
        // An ordinary character matters when it splits a marker, either after its '/' or after a
        // '*'.
        if (const long slash = FindCommentSlashBefore(nChar, p, blockStart); slash >= 0)
            RecolorFrom(slash);
        else if (IsStarBefore(p) >= 0)
            RecolorFrom(-1);
        break;
    }
}

void CFastRQLRichEditCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    long selStart = 0;
    long selEnd = 0;
    GetSel(selStart, selEnd);
    const int selLine = static_cast<int>(LineFromChar(selStart));
    // The key's character arrives after this message, so the typing format is set in time for it.
    if (LineIndex(selLine) == selStart)
        SetInsertionFormatForLine(selLine);

    bool blockStart = false;
    if (nChar == 'V' && IsControlHeldForKey()) {
        // While the paste runs the line table still describes the old text, so scroll
        // notifications must not format by it.
        m_bColoring = true;
        Default();
        m_bColoring = false;
        long pasteStart = 0;
        long pasteEnd = 0;
        GetSel(pasteStart, pasteEnd);
        UpdateLineCount();
        if (const long slash = FindCommentSlashBefore('V', pasteStart, blockStart); slash >= 0)
            RecolorFrom(slash);
        return;
    }

    // The text about to go is read before the control handles the key, as it decides whether
    // states change. pos stays -1 for a key pressed without a selection that is neither Delete nor
    // a Backspace with text before it.
    std::wstring removed;
    long pos = -1;
    const bool selection = selStart != selEnd;
    if (selection) {
        removed = GetTextRange(selStart, selEnd);
        pos = selStart;
    } else if (nChar == VK_DELETE) {
        removed = GetTextRange(selStart, selStart + 1);
        pos = selStart;
    } else if (nChar == VK_BACK && selStart > 0) {
        removed = GetTextRange(selStart - 1, selStart);
        pos = selStart - 1;
    }
    // Removing a comment marker changes the states as much as removing a quote or bracket.
    const bool marker = removed.find_first_of(L"'[]/*") != std::wstring::npos;
    // The change notification comes while the text is removed, so the pending position is
    // set before.
    if (marker && selection)
        m_nPendingRecolorPos = static_cast<std::int32_t>(pos);
    Default();
    if (pos < 0 || removed.empty())
        return;
    UpdateLineCount();
    if (marker) {
        // Without a change notification (notifications off) the recolouring runs here.
        if (!selection || m_nPendingRecolorPos >= 0) {
            m_nPendingRecolorPos = -1;
            RecolorFrom(pos);
        }
    } else if (const long slash = FindCommentSlashBefore(nChar, pos, blockStart); slash >= 0) {
        RecolorFrom(slash);
    } else if (IsStarBefore(pos - 1) >= 0) {
        RecolorFrom(-1);
    }
}

void CFastRQLRichEditCtrl::OnChange()
{
    if (m_nPendingRecolorPos < 0)
        return;
    const long pos = m_nPendingRecolorPos;
    // Cleared before the work, so a further notification finds nothing pending and OnKeyDown does
    // not recolour again.
    m_nPendingRecolorPos = -1;
    UpdateLineCount();
    // The text may have become shorter than the remembered position.
    RecolorFrom(std::min<long>(pos, GetTextLength()));
}

void CFastRQLRichEditCtrl::OnVScrollNotify()
{
    if (!m_bColoring)
        ColorizeVisibleLines(-1);
}

void CFastRQLRichEditCtrl::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    Default();
    if (nSBCode == SB_THUMBTRACK) {
        SetFocus();
        ColorizeVisibleLines(-1);
    }
}

void CFastRQLRichEditCtrl::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    Default();
}

void CFastRQLRichEditCtrl::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // A larger window can show lines that were not formatted yet.
    if (m_nLineCount >= 2)
        ColorizeVisibleLines(-1);
}

void CFastRQLRichEditCtrl::OnSetFocus(CWnd* pOldWnd)
{
    Default();
}

void CFastRQLRichEditCtrl::OnKillFocus(CWnd* pNewWnd)
{
    Default();
}

LRESULT CFastRQLRichEditCtrl::OnGetDlgCode(WPARAM wParam, LPARAM lParam)
{
    // Asks a surrounding dialog to leave keys such as Tab, Enter and the arrows to the control.
    return DLGC_WANTALLKEYS;
}

// True if the widget is hidden or any part of it is cut off by an ancestor. A widget 200 high at y
// 100 in a parent 250 high keeps 150 and counts as obscured. Windows lying on top are not
// considered.
bool CFastRQLRichEditCtrl::IsObscured() const
{
    const QWidget* widget = GetWidget();
    if (!widget || !widget->isVisible())
        return true;
    // The window's clip box: its rectangle cut by every parent's client area.
    QRect clip = widget->rect();
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && !clip.isEmpty();
         ancestor = ancestor->parentWidget())
        clip &= QRect(widget->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
    return clip.isEmpty() || clip != widget->rect();
}

void CFastRQLRichEditCtrl::StopBackgroundColoring()
{
    if (!KillTimer(kTimerId))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_bTimerRunning = false;
}

// Formats up to m_nLinesPerTick lines per tick, not counting lines already formatted.
void CFastRQLRichEditCtrl::OnTimer(UINT_PTR nIDEvent)
{
    Default();
    if (nIDEvent != kTimerId)
        return;
    long selStart = 0;
    long selEnd = 0;
    GetSel(selStart, selEnd);
    const bool atLineStart = selStart == selEnd && LineIndex(static_cast<int>(LineFromChar(selStart))) == selStart;
    // Works only while the user is unlikely to be disturbed: the caret rests at a line start
    // without a selection, or the control is obscured. Otherwise the timer keeps running and a
    // later tick tries again.
    if (!((GetFocus() == this && atLineStart) || IsObscured()))
        return;

    const int firstVisible = GetFirstVisibleLine();
    SetRedraw(FALSE);
    m_bColoring = true;
    int formatted = 0;
    {
        const CQuietEvents quiet(*this);
        while (static_cast<std::int32_t>(m_nTimerLine) < m_nLineCount && formatted < m_nLinesPerTick) {
            const int line = static_cast<int>(m_nTimerLine++);
            if (m_pLineStates[line] & kFormatted)
                continue;
            FormatLine(line);
            ++formatted;
        }
    }
    // Falling short of the quota means the end was reached. With a quota of 50 and 120 lines left,
    // the ticks format 50, 50 and 20, and the third stops the timer.
    if (formatted < m_nLinesPerTick) {
        StopBackgroundColoring();
        m_nTimerLine = 0;
    }
    SetSel(selStart, selEnd);
    if (const int nowFirst = GetFirstVisibleLine(); nowFirst != firstVisible)
        LineScroll(firstVisible - nowFirst);
    m_bColoring = false;
    SetRedraw(TRUE);
    Invalidate(FALSE);
}
