/*
 * Checks single characters against a validator's list, and lets a control without its own check
 * pass as valid.
 */
#include "gui/controls/InputValidator.h"

#include <algorithm>

bool CBaseInputValidator::IsValidChar(const WCHAR* pChar) const
{
    if (!pChar || m_validChars.empty())
        return false;
    return std::find(m_validChars.begin(), m_validChars.end(), *pChar) != m_validChars.end();
}

bool CValidatableControl::Validate(bool, bool)
{
    return true;
}

bool CValidatableControl::IsValid(bool)
{
    return true;
}
