#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

// A text with a 16-bit tag: in file rows the object's name with its object type id. It
// prints, compares and orders by the text alone; the tag rides along.
class CTextWithUShort
{
public:
    CTextWithUShort() = default;
    CTextWithUShort(std::uint16_t tag, const std::wstring& text) : m_usTag(tag), m_Text(text) {}
    CTextWithUShort(std::uint16_t tag, std::wstring&& text) : m_usTag(tag), m_Text(std::move(text)) {}
    CTextWithUShort(const CTextWithUShort&) = default;
    CTextWithUShort(CTextWithUShort&&) noexcept = default;
    CTextWithUShort& operator=(const CTextWithUShort&) = default;
    CTextWithUShort& operator=(CTextWithUShort&&) noexcept = default;
    ~CTextWithUShort() = default;

    std::uint16_t GetUShort() const { return m_usTag; }
    void SetUShort(std::uint16_t tag) { m_usTag = tag; }
    const std::wstring& GetText() const { return m_Text; }
    void SetText(const std::wstring& text) { m_Text = text; }

    // By the texts only, code unit by code unit, a proper prefix first.
    bool operator==(const CTextWithUShort& other) const { return m_Text == other.m_Text; }
    bool operator<(const CTextWithUShort& other) const;

    // "tag/text". Reading takes the decimal tag, requires the '/' (else the stream
    // fails and nothing changes) and takes the text up to the end of the line; the line
    // feed stays in the stream.
    std::wostream& Write(std::wostream& out) const;
    std::wistream& Read(std::wistream& in);

private:
    std::uint16_t m_usTag = 0;
    std::wstring m_Text;
};
