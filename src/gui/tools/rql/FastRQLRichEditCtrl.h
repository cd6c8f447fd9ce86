#pragma once

// A rich edit that colours RQL while it is typed: bracketed names, string literals, block
// and line comments, each in a format of its own, the rest in the normal format. It keeps
// one state byte per line (bits 0-6 the state at the line's end, bit 7 "formatted"),
// formats only the visible lines that are not formatted yet, and formats the others on a
// timer, a few lines per tick, while the operator is not typing in mid-line.

#include "gui/platform/ui/RichEditCtrl.h"

#include <cstdint>
#include <string>
#include <string_view>

class CFastRQLRichEditCtrl : public CRichEditCtrl
{
public:
    // Line end states.
    enum : BYTE
    {
        eStateNone = 0,
        eStateBracket = 1,
        eStateString = 2,
        eStateBlockComment = 3,
        eStateLineComment = 4,
        eStateNormal = 5,
    };
    static constexpr BYTE kFormatted = 0x80;
    static constexpr BYTE kStateMask = 0x7F;
    static constexpr UINT_PTR kTimerId = 100;

    CFastRQLRichEditCtrl();
    ~CFastRQLRichEditCtrl() override;
    CFastRQLRichEditCtrl(const CFastRQLRichEditCtrl&) = delete;
    CFastRQLRichEditCtrl& operator=(const CFastRQLRichEditCtrl&) = delete;

    void SetBracketFormat(const CHARFORMAT2W& cf, bool recolor);
    void SetNormalFormat(const CHARFORMAT2W& cf, bool recolor);
    void SetStringFormat(const CHARFORMAT2W& cf, bool recolor);
    void SetCommentFormat(const CHARFORMAT2W& cf, bool recolor);
    // Size in points; the face is cut to 31 characters.
    void SetBracketFont(int size, COLORREF color, const wchar_t* face, bool recolor);
    void SetNormalFont(int size, COLORREF color, const wchar_t* face, bool recolor);
    void SetStringFont(int size, COLORREF color, const wchar_t* face, bool recolor);
    void SetCommentFont(int size, COLORREF color, const wchar_t* face, bool recolor);
    const CHARFORMAT2W& GetBracketFormat() const { return m_cfBracket; }
    const CHARFORMAT2W& GetNormalFormat() const { return m_cfNormal; }
    const CHARFORMAT2W& GetStringFormat() const { return m_cfString; }
    const CHARFORMAT2W& GetCommentFormat() const { return m_cfComment; }

    // An interval of 0 or lines per tick below 1 switch background colouring off.
    void SetBackgroundColoring(UINT interval, int linesPerTick);
    // Streams the file in as plain text; no colouring follows by itself. FALSE when the
    // file cannot be opened or the path is empty.
    BOOL LoadFromFile(const wchar_t* path);
    // The line without its trailing line break; length -1 takes the line's own length.
    int GetTrimmedLine(int line, std::wstring& text, int length = -1) const;

    // Recomputes every state, formats the visible lines and leaves the rest to the timer.
    void ColorizeAll();
    // Recomputes the states from the line of pos (-1: the caret) and formats what is visible.
    void RecolorFrom(long pos);
    // Formats the visible lines not formatted yet, from pos's line on when pos is given
    // (that line only from pos); answers the last visible line + 1.
    int ColorizeVisibleLines(long pos);
    int GetLastVisibleLine() const;

    // The walk of the colouring state machine over text, which starts at the start of line
    // (the line of pos for -1); with apply the parts get their formats (only from pos on).
    // Answers the final state.
    int ColorizeLine(std::wstring_view text, long pos, bool apply, int line);
    // ColorizeLine, with the change, scroll and selection notifications off while it formats
    // when both apply and quiet are set.
    int ColorizeLineQuiet(std::wstring_view text, long pos, bool apply, int line, bool quiet);
    // Formats [max(start, minStart), end) when not empty; answers end.
    long SetFormatRange(long start, long end, const CHARFORMAT2W& cf, long minStart);

    // For tests and hosts: the state byte of a line (0 beyond the array), the line count the
    // array covers, the timer's state.
    BYTE GetLineState(int line) const;
    int GetStateLineCount() const { return m_nLineCount; }
    bool IsTimerRunning() const { return m_bTimerRunning; }
    UINT GetTimerLine() const { return m_nTimerLine; }
    // Whether the window is covered: its visible part is empty, or one rectangle other
    // than the window's own.
    bool IsObscured() const;

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    void OnChange();
    void OnVScrollNotify();

    DECLARE_MESSAGE_MAP()

private:
    // One of the four formats replaced, or its size, colour and face; recolor colours anew.
    void ReplaceFormat(CHARFORMAT2W& target, const CHARFORMAT2W& cf, bool recolor);
    void ReplaceFont(CHARFORMAT2W& target, int size, COLORREF color, const wchar_t* face, bool recolor);
    // Keeps the states in step with the line count: lines that appeared or went before
    // the caret's line get or lose their bytes there, and the states from the first
    // changed line are computed anew.
    void UpdateLineCount();
    void SetInsertionFormatForLine(int line);
    // The position of a '/' that starts a comment with the typed character, or -1; sets
    // blockStart for "/*".
    long FindCommentSlashBefore(UINT typed, long pos, bool& blockStart) const;
    long IsStarBefore(long pos) const;
    wchar_t CharAt(long pos) const;
    void StopBackgroundColoring();
    void StartBackgroundColoring(int lastVisiblePlusOne);
    const CHARFORMAT2W& FormatOfState(int state) const;
    void StoreState(int line, int state);
    bool ResizeStates(int count);
    // Formats one whole line and marks it formatted.
    void FormatLine(int line);

    CHARFORMAT2W m_cfBracket;
    CHARFORMAT2W m_cfNormal;
    CHARFORMAT2W m_cfString;
    CHARFORMAT2W m_cfComment;
    std::int32_t m_nLineCount = 0;
    BYTE* m_pLineStates = nullptr;
    bool m_bColoring = false;
    std::int32_t m_nPendingRecolorPos = -1;
    std::uint32_t m_nTimerInterval = 100;
    std::int32_t m_nLinesPerTick = 10;
    bool m_bTimerRunning = false;
    std::uint32_t m_nTimerLine = 0;
    // Whether the last walk stopped at a line whose end state had not changed.
    bool m_bWalkStopped = false;
};
