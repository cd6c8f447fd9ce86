#pragma once

// The token kinds: a token class over a policy that validates and converts its value.

#include "base/utilities/TokenFileTokenBase.h"

#include <string>

// Decimal digits only (no sign, no blanks), not empty.
struct STokenFileTokenNumeric
{
    static bool IsValidValue(const std::string& text);
    // As atoi (values beyond the int range are clamped); negative results give -1.
    static int GetNumericValue(const std::string& value);
    // The number as a signed 32-bit decimal; numbers of 2^31 and above would be
    // negative, which is not valid, so they empty the value.
    static void SetNumericValue(const unsigned int& number, std::string& value);
};

// Any text, the empty one included, that the reader can give back: no CR or LF (the
// reader takes a value up to the line end, and a line break would let a value add
// token lines to the peer's configuration), no NUL (the reader stops at it) and no
// "=" (the reader never accepts a value holding one).
struct STokenFileTokenStringEmptyIsValid
{
    static bool IsValidValue(const std::string& text);
    static int GetNumericValue(const std::string& value) { return 0; }
    static void SetNumericValue(const unsigned int& number, std::string& value) {}
};

template <class TPolicy> class CTokenFileToken : public CTokenFileTokenBase
{
public:
    CTokenFileToken(const std::string& name, const std::string& defaultValue) : CTokenFileTokenBase(name, defaultValue)
    {
    }

    bool IsValidValue(const std::string& text) const override { return TPolicy::IsValidValue(text); }
    int GetNumericValue() const override { return TPolicy::GetNumericValue(m_strValue); }
    void SetNumericValue(const unsigned int& value) override { TPolicy::SetNumericValue(value, m_strValue); }
};
