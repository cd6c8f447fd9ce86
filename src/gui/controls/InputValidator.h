#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>
#include <vector>

// Decides which characters an edit accepts.
class IInputValidator
{
public:
    virtual ~IInputValidator() = default;
    virtual bool IsValidChar(const WCHAR* pChar) const = 0;
    // A copy owned by the caller.
    virtual IInputValidator* Clone() const = 0;
};

// Accepts the characters of its list; an empty list accepts nothing.
class CBaseInputValidator : public IInputValidator
{
public:
    bool IsValidChar(const WCHAR* pChar) const override;
    const std::vector<WCHAR>& GetValidChars() const { return m_validChars; }

protected:
    CBaseInputValidator() = default;
    explicit CBaseInputValidator(std::vector<WCHAR> validChars) : m_validChars(std::move(validChars)) {}

    std::vector<WCHAR> m_validChars;
};

// Accepts the characters of a text.
class CCustomInputValidator : public CBaseInputValidator
{
public:
    explicit CCustomInputValidator(const std::wstring& validChars)
        : CBaseInputValidator(std::vector<WCHAR>(validChars.begin(), validChars.end()))
    {
    }
    IInputValidator* Clone() const override { return new CCustomInputValidator(*this); }
};

// Checks a control's whole value; the base answers valid.
class CValidatableControl
{
public:
    virtual ~CValidatableControl() = default;
    // With bMark an invalid text is shown as such; bEmptyIsValid lets an empty text pass.
    virtual bool Validate(bool bMark, bool bEmptyIsValid);
    virtual bool IsValid(bool bEmptyIsValid);
};
