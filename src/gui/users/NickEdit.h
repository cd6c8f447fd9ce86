#pragma once

#include "gui/controls/SpecialEdit.h"

#include <string>

// The edit of a user's nickname (login name). The characters allowed are those the client
// library admits in login names: a typed character is judged in the ANSI code page, a
// pasted text is repaired (each refused character replaced by '_') rather than refused.
class CNickEdit : public CSpecialEdit
{
public:
    class CValidate : public IInputValidator
    {
    public:
        ~CValidate() override = default;
        bool IsValidChar(const WCHAR* pChar) const override;
        IInputValidator* Clone() const override { return new CValidate(*this); }
    };

    CNickEdit() : CSpecialEdit(CValidate()) {}
    explicit CNickEdit(const CValidate& validator) : CSpecialEdit(validator) {}
    ~CNickEdit() override;

    // The paste repair of a text: every character login names do not admit becomes '_'.
    static std::wstring RepairNickname(const std::wstring& text);

protected:
    void OnInvalidPaste(const std::wstring& clipboardText) override;
    void OnInvalidChar(const WCHAR& ch) override;

private:
    // The caret in screen coordinates.
    POINT GetCaretScreenPos() const;
};
