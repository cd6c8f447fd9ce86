#include "base/abstractdata/SizeAndType.h"

#include <istream>
#include <ostream>

bool SSizeAndType::operator<(const SSizeAndType& other) const
{
    if (IsContainer())
        return !other.IsContainer();
    if (other.IsContainer())
        return false;
    return m_ui64Size < other.m_ui64Size;
}

std::wostream& SSizeAndType::Write(std::wostream& out) const
{
    out << m_ui64Size << L' ' << m_usTypeId;
    return out;
}

std::wistream& SSizeAndType::Read(std::wistream& in)
{
    std::uint64_t size = 0;
    unsigned int typeId = 0;
    if (!(in >> size >> typeId))
        return in;
    if (typeId > 0xFFFF) {
        in.setstate(std::ios_base::failbit);
        return in;
    }
    m_ui64Size = size;
    m_usTypeId = static_cast<std::uint16_t>(typeId);
    return in;
}
