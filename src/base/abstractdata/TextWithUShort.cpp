#include "base/abstractdata/TextWithUShort.h"

#include <istream>
#include <ostream>
#include <sstream>

bool CTextWithUShort::operator<(const CTextWithUShort& other) const
{
    return m_Text < other.m_Text;
}

std::wostream& CTextWithUShort::Write(std::wostream& out) const
{
    std::wostringstream text;
    text.copyfmt(out);
    text.width(0);
    text << m_usTag << L'/' << m_Text;
    out << text.str();
    return out;
}

std::wistream& CTextWithUShort::Read(std::wistream& in)
{
    unsigned int tag = 0;
    if (!(in >> tag))
        return in;
    if (tag > 0xFFFF || in.peek() != L'/') {
        in.setstate(std::ios_base::failbit);
        return in;
    }
    in.get();
    std::wstring text;
    for (auto next = in.peek(); next != std::wistream::traits_type::eof() && next != L'\n'; next = in.peek())
        text.push_back(static_cast<wchar_t>(in.get()));
    if (in.fail())
        return in;
    m_usTag = static_cast<std::uint16_t>(tag);
    m_Text = std::move(text);
    return in;
}
