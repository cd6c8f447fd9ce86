#include "gui/users/NickEdit.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CursorPos.h"

bool CNickEdit::CValidate::IsValidChar(const WCHAR* pChar) const
{
    if (pChar == nullptr)
        return false;
    const std::string ansi = kez::utils::WideToAnsi(std::wstring(1, *pChar));
    const char first = ansi.empty() ? '\0' : ansi.front();
    return CVDBConstants::IsValidDbNameChar(first, CVDBConstants::eValidateNickname);
}

CNickEdit::~CNickEdit() = default;

std::wstring CNickEdit::RepairNickname(const std::wstring& text)
{
    std::string utf8 = kez::utils::WideToUtf8(text);
    CVDBConstants::ValidateDbString(utf8, CVDBConstants::eValidateNickname, '_');
    return kez::utils::Utf8ToWide(utf8);
}

POINT CNickEdit::GetCaretScreenPos() const
{
    const CRect caret = GetCaretRect();
    POINT at{caret.left, caret.top};
    ClientToScreen(&at);
    return at;
}

void CNickEdit::OnInvalidChar(const WCHAR& ch)
{
    MessageBeep(0xFFFFFFFF);
    const POINT at = GetCaretScreenPos();
    SetCursorPos(at.x, at.y);
    ShowBalloon(L"Character '" + std::wstring(1, ch) + L"' is not allowed for nickname.");
}

void CNickEdit::OnInvalidPaste(const std::wstring& clipboardText)
{
    CSpecialEdit::OnInvalidPaste(clipboardText);
    // The base reports a clipboard without usable text the same way: nothing to repair.
    if (clipboardText.empty())
        return;
    const POINT at = GetCaretScreenPos();
    const std::wstring repaired = RepairNickname(clipboardText);
    ReplaceSel(repaired.c_str(), TRUE);
    SetCursorPos(at.x, at.y);
    ShowBalloon(L"Replaced invalid characters.\nModified pasted string is '" + repaired + L"'.");
}
