#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

// A number shown with a text (a code and its name, an id and its label): it prints the
// text and compares and orders by the number alone.
class CLongWithText
{
public:
    CLongWithText() = default;
    CLongWithText(LONG number, const std::wstring& text) : m_lNumber(number), m_strText(text) {}
    CLongWithText(const CLongWithText&) = default;
    CLongWithText& operator=(const CLongWithText&) = default;
    virtual ~CLongWithText() = default;

    LONG GetNumber() const { return m_lNumber; }
    void SetNumber(LONG number) { m_lNumber = number; }
    const std::wstring& GetText() const { return m_strText; }
    void SetText(const std::wstring& text) { m_strText = text; }

    bool operator==(const CLongWithText& other) const { return m_lNumber == other.m_lNumber; }
    bool operator<(const CLongWithText& other) const { return m_lNumber < other.m_lNumber; }

private:
    LONG m_lNumber = 0;
    std::wstring m_strText;
};
