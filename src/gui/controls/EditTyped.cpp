/*
 * Installs the limit and character set of each typed edit when its window is attached, and reads
 * the value from the text on request. The character set alone does not make a text valid: "1-2"
 * uses only characters allowed in a number, so the TypedEditText readers decide. Validate and
 * IsValid pass a null pValue through GetValue to these readers.
 */
#include "gui/controls/EditTyped.h"

#include "base/utilities/LocaleInfo.h"
#include "gui/controls/TypedEditText.h"

namespace Text = KezControls::TypedEditText;

void CEditString::AttachToWindow()
{
    InstallRules(kTextLimit, std::wstring());
}

void CEditShort::AttachToWindow()
{
    // Six characters are enough for the longest value, -32768.
    InstallRules(kTextLimit, kValidChars);
}

bool CEditShort::GetValue(short* pValue, bool bEmptyIsValid) const
{
    return Text::ReadShort(GetText(), bEmptyIsValid, pValue);
}

void CEditLong::AttachToWindow()
{
    // Eleven characters are enough for -2147483648.
    InstallRules(kTextLimit, kValidChars);
}

bool CEditLong::GetValue(long* pValue, bool bEmptyIsValid) const
{
    return Text::ReadLong(GetText(), bEmptyIsValid, pValue);
}

std::wstring FloatingEditChars()
{
    std::wstring chars = L"-0123456789eE";
    // Without a locale instance, no decimal separator is added.
    if (const CLocaleInfo* locale = CLocaleInfo::GetInstance())
        chars += locale->GetDecimalSeparator();
    return chars;
}

void CEditFloat::AttachToWindow()
{
    InstallRules(0, FloatingEditChars());
}

bool CEditFloat::GetValue(float* pValue, bool bEmptyIsValid) const
{
    return Text::ReadFloat(GetText(), bEmptyIsValid, pValue);
}

void CEditDouble::AttachToWindow()
{
    InstallRules(0, FloatingEditChars());
}

bool CEditDouble::GetValue(double* pValue, bool bEmptyIsValid) const
{
    return Text::ReadDouble(GetText(), bEmptyIsValid, pValue);
}

void CEditUUID::AttachToWindow()
{
    // The limit of 36 is 32 hexadecimal digits plus 4 hyphens.
    InstallRules(kTextLimit, kValidChars);
}

bool CEditUUID::GetValue(CUUID* pValue, bool bEmptyIsValid) const
{
    return Text::ReadUUID(GetText(), bEmptyIsValid, pValue);
}
