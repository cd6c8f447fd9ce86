/*
 * Filters what reaches an edit control: typed characters and pastes are checked against a
 * validator before the base class sees them. OnChar and OnPaste both decide through
 * IsCharAccepted, and a refusal goes to a virtual hook that derived edits can replace. The balloon
 * is made when first needed, hidden again by the next character and released with the window.
 * Derived edits add their own limits and character lists when AttachToWindow is called.
 */
#include "gui/controls/SpecialEdit.h"

#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/ToolTipCtrl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolTip>

namespace {

bool AlwaysPasses(WCHAR ch)
{
    return ch == 8 || ch == 9 || ch == 10 || ch == 13;
}

} // namespace

CSpecialEdit::CSpecialEdit(const IInputValidator& validator) : m_validator(validator.Clone()) {}

CSpecialEdit::~CSpecialEdit()
{
    // The window must go while this is still a CSpecialEdit, so that WM_DESTROY reaches the
    // WindowProc below. Once the base destructors run, that override is no longer called.
    if (GetSafeHwnd())
        DestroyWindow();
    HideBalloon();
}

void CSpecialEdit::SetValidator(const IInputValidator& validator)
{
    m_validator.reset(validator.Clone());
}

bool CSpecialEdit::IsCharAccepted(WCHAR ch) const
{
    // The validator gets the address of this one character with no terminating zero behind it, so
    // it must not read on as if it were a string.
    return !m_validator || AlwaysPasses(ch) || m_validator->IsValidChar(&ch);
}

void CSpecialEdit::InstallRules(int textLimit, const std::wstring& validChars)
{
    if (textLimit > 0)
        SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(textLimit));
    if (!validChars.empty())
        SetValidator(CCustomInputValidator(validChars));
}

bool CSpecialEdit::MarkValidity(bool valid, bool bMark)
{
    // Without bMark the colour is left as it is, so red from an earlier marking check stays.
    if (bMark)
        SetTextColor(valid ? kDefaultColor : kInvalidTextColor, GetSafeHwnd() ? TRUE : FALSE);
    return valid;
}

std::wstring CSpecialEdit::GetText() const
{
    std::wstring text;
    GetWindowText(text);
    return text;
}

void CSpecialEdit::CreateBalloon()
{
    if (m_balloon || !GetSafeHwnd())
        return;
    m_balloon = std::make_unique<CToolTipCtrl>();
    if (!m_balloon->Create(this)) {
        // Dropping the failed object lets the next refusal try again; until then ShowBalloon does
        // nothing.
        m_balloon.reset();
        return;
    }
    m_balloon->SetMaxTipWidth(kBalloonMaxWidth);
}

void CSpecialEdit::ShowBalloon(const std::wstring& text)
{
    CreateBalloon();
    if (!m_balloon)
        return;
    // The edit is taken out first so that it is registered once, with the newest text.
    m_balloon->DelTool(this);
    m_balloon->AddTool(this, text.c_str());
    m_balloon->Activate(TRUE);
    m_balloonShown = true;
    m_balloonText = text;
    // The tip comes up at the caret at once; the pointer is left where the user has it.
    if (QWidget* widget = GetWidget()) {
        const CRect caret = GetCaretRect();
        const QPoint at = widget->mapToGlobal(QPoint(caret.left, caret.bottom));
        QToolTip::showText(at, QString::fromWCharArray(kBalloonTitle) + u'\n' + QString::fromStdWString(text), widget,
                           QRect(), kBalloonShowMs);
    }
}

void CSpecialEdit::HideBalloon()
{
    // QToolTip has one tip for the whole application, so it is hidden only if this edit showed
    // one. The balloon's text is kept and can still be read afterwards.
    if (m_balloonShown) {
        QToolTip::hideText();
        if (m_balloon) {
            m_balloon->Activate(FALSE);
            m_balloon->DelTool(this);
        }
    }
    m_balloonShown = false;
}

void CSpecialEdit::OnInvalidPaste(const std::wstring&)
{
    MessageBeep(0xFFFFFFFF);
}

void CSpecialEdit::OnInvalidChar(const WCHAR& ch)
{
    MessageBeep(0xFFFFFFFF);
    ShowBalloon(L"Character '" + std::wstring(1, ch) + L"' is not allowed for this type.");
}

LRESULT CSpecialEdit::OnChar(WPARAM wParam, LPARAM lParam)
{
    const auto ch = static_cast<WCHAR>(wParam);
    HideBalloon();
    // With Ctrl held, a letter arrives as its place in the alphabet: C is 3, V is 22, Z is 26. The
    // commands are sent as messages, so Ctrl+V comes back through WindowProc and its text is
    // checked in OnPaste. Other codes go on to the normal check.
    if (IsControlHeldForChar()) {
        switch (ch) {
        case 3:
            return SendMessage(WM_COPY);
        case 22:
            return SendMessage(WM_PASTE);
        case 24:
            return SendMessage(WM_CUT);
        case 25:
        case 26:
            return SendMessage(EM_UNDO);
        default:
            break;
        }
    }
    if (!m_validator) {
        m_balloon.reset();
        return CColorCtrl::WindowProc(WM_CHAR, wParam, lParam);
    }
    if (IsCharAccepted(ch))
        return CColorCtrl::WindowProc(WM_CHAR, wParam, lParam);
    // Made before the hook is called, so an override of OnInvalidChar finds the balloon ready.
    // Returning without the base class is what drops the character.
    CreateBalloon();
    OnInvalidChar(ch);
    return 0;
}

LRESULT CSpecialEdit::OnPaste(WPARAM wParam, LPARAM lParam)
{
    if (!OpenClipboard(GetSafeHwnd()))
        return CColorCtrl::WindowProc(WM_PASTE, wParam, lParam);
    std::wstring text;
    bool usable = false;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText()) {
        text = data->text().toStdWString();
        usable = !text.empty();
    }
    CloseClipboard();
    if (!usable) {
        OnInvalidPaste(std::wstring());
        return 0;
    }
    // With a validator for digits, "12a" is refused at the "a" and nothing is inserted, while "12"
    // followed by a line break passes.
    for (const wchar_t ch : text) {
        if (!IsCharAccepted(ch)) {
            CreateBalloon();
            OnInvalidPaste(text);
            return 0;
        }
    }
    return CColorCtrl::WindowProc(WM_PASTE, wParam, lParam);
}

void CSpecialEdit::PreSubclassWindow()
{
    CColorCtrl::PreSubclassWindow();
    // Covers a window that is taken over: its WM_CREATE was over before this object was attached.
    AttachToWindow();
}

void CSpecialEdit::PostNcDestroy()
{
    // The balloon is a child window: it goes once the whole family is destroyed.
    m_balloon.reset();
    // The rules end with the window. If the object gets another one, every character passes until
    // a validator is set again.
    m_validator.reset();
    CColorCtrl::PostNcDestroy();
}

LRESULT CSpecialEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        return OnChar(wParam, lParam);
    case WM_PASTE:
        return OnPaste(wParam, lParam);
    case WM_CREATE: {
        const LRESULT result = CColorCtrl::WindowProc(message, wParam, lParam);
        if (result != -1)
            AttachToWindow();
        return result;
    }
    case WM_DESTROY: {
        ShowWindow(SW_HIDE);
        HideBalloon();
        return CColorCtrl::WindowProc(message, wParam, lParam);
    }
    default:
        return CColorCtrl::WindowProc(message, wParam, lParam);
    }
}
