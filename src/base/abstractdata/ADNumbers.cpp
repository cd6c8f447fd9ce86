/*
 * Reads small scalars into a local first and sets the holder after a successful extraction, so a
 * failed read keeps the old value.
 */
#include "base/abstractdata/ADNumbers.h"

namespace KezAD {

std::wistream& ADValueTraits<unsigned char>::Read(std::wistream& is, AD<unsigned char>& holder)
{
    // Wider than the target, so 300 is caught below instead of being cut to 44.
    unsigned int value = 0;
    is >> value;
    if (is.fail())
        return is;
    if (value > 0xFF) {
        is.setstate(std::ios_base::failbit);
        return is;
    }
    holder.Set(static_cast<unsigned char>(value));
    return is;
}

std::wistream& ADValueTraits<wchar_t>::Read(std::wistream& is, AD<wchar_t>& holder)
{
    wchar_t value = 0;
    is >> value;
    if (!is.fail())
        holder.Set(value);
    return is;
}

std::wistream& ADValueTraits<bool>::Read(std::wistream& is, AD<bool>& holder)
{
    bool value = false;
    is >> value;
    if (!is.fail())
        holder.Set(value);
    return is;
}

} // namespace KezAD
