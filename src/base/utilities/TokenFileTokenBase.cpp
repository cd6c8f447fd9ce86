#include "base/utilities/TokenFileTokenBase.h"

CTokenFileTokenBase::CTokenFileTokenBase(const std::string& name, const std::string& defaultValue)
    : m_strName(name), m_strValue(defaultValue)
{
}

CTokenFileTokenBase::~CTokenFileTokenBase() = default;
