#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/SpecialEdit.h"

#include <string>

// The typed edits: each fixes the characters it accepts, its text limit and the rule
// that reads its value, installed when its window is made. GetValue sets the value to 0
// (a null UUID) and gives it the text's value only when the text is valid.

// Any text up to 262,143 characters; always valid.
class CEditString : public CSpecialEdit
{
public:
    static constexpr int kTextLimit = 0x3FFFF;

protected:
    void AttachToWindow() override;
};

// A signed 16-bit number.
class CEditShort : public CSpecialEdit
{
public:
    static constexpr int kTextLimit = 6;
    static constexpr const wchar_t* kValidChars = L"-0123456789";

    bool GetValue(short* pValue, bool bEmptyIsValid) const;
    bool Validate(bool bMark, bool bEmptyIsValid) override
    {
        return MarkValidity(GetValue(nullptr, bEmptyIsValid), bMark);
    }
    bool IsValid(bool bEmptyIsValid) override { return GetValue(nullptr, bEmptyIsValid); }

protected:
    void AttachToWindow() override;
};

// A signed 32-bit number.
class CEditLong : public CSpecialEdit
{
public:
    static constexpr int kTextLimit = 11;
    static constexpr const wchar_t* kValidChars = L"-0123456789";

    bool GetValue(long* pValue, bool bEmptyIsValid) const;
    bool Validate(bool bMark, bool bEmptyIsValid) override
    {
        return MarkValidity(GetValue(nullptr, bEmptyIsValid), bMark);
    }
    bool IsValid(bool bEmptyIsValid) override { return GetValue(nullptr, bEmptyIsValid); }

protected:
    void AttachToWindow() override;
};

// The characters of the floating-point edits: digits, '-', the exponent letters and the
// user's decimal separator.
std::wstring FloatingEditChars();

// A 32-bit floating-point number; no text limit.
class CEditFloat : public CSpecialEdit
{
public:
    bool GetValue(float* pValue, bool bEmptyIsValid) const;
    bool Validate(bool bMark, bool bEmptyIsValid) override
    {
        return MarkValidity(GetValue(nullptr, bEmptyIsValid), bMark);
    }
    bool IsValid(bool bEmptyIsValid) override { return GetValue(nullptr, bEmptyIsValid); }

protected:
    void AttachToWindow() override;
};

// A 64-bit floating-point number; no text limit.
class CEditDouble : public CSpecialEdit
{
public:
    bool GetValue(double* pValue, bool bEmptyIsValid) const;
    bool Validate(bool bMark, bool bEmptyIsValid) override
    {
        return MarkValidity(GetValue(nullptr, bEmptyIsValid), bMark);
    }
    bool IsValid(bool bEmptyIsValid) override { return GetValue(nullptr, bEmptyIsValid); }

protected:
    void AttachToWindow() override;
};

// A UUID in upper-case hexadecimal with hyphens.
class CEditUUID : public CSpecialEdit
{
public:
    static constexpr int kTextLimit = 36;
    static constexpr const wchar_t* kValidChars = L"-0123456789ABCDEF";

    bool GetValue(CUUID* pValue, bool bEmptyIsValid) const;
    bool Validate(bool bMark, bool bEmptyIsValid) override
    {
        return MarkValidity(GetValue(nullptr, bEmptyIsValid), bMark);
    }
    bool IsValid(bool bEmptyIsValid) override { return GetValue(nullptr, bEmptyIsValid); }

protected:
    void AttachToWindow() override;
};
