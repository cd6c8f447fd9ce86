#pragma once

// The data part of one option of an option set: the name of its registry value. The
// preferences add loading and saving around it.

#include <string>
#include <utility>

class COptionBase
{
public:
    COptionBase() = default;
    explicit COptionBase(std::wstring valueName) : m_strValueName(std::move(valueName)) {}
    COptionBase(const COptionBase&) = default;
    COptionBase& operator=(const COptionBase&) = default;
    virtual ~COptionBase() = default;

    const std::wstring& GetValueName() const { return m_strValueName; }

protected:
    std::wstring m_strValueName;
};
