/*
 * Compares, orders, formats and streams nullable values through holder pointers that may
 * themselves be null. The shorter overloads fill in shared default policies and pass on to the
 * fullest one, which settles missing and null holders first and only then asks the value or a
 * custom policy. Greater-than is built from equality and less-than. The stream pair marks a null
 * with a fixed text that reading looks for before the value's own parser runs.
 */
#include "base/abstractdata/AD.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/ValueConversion.h"

#include <sstream>
#include <typeinfo>

namespace KezAD {

namespace {

// Whether a policy is exactly the plain base. The bases have out-of-line virtual
// members, so each has one type_info object and comparing addresses is exact; it
// keeps a string comparison out of every cell and every sort comparison.
template <class Base, class Policy> bool IsPlain(const Policy& policy)
{
    // The policy is polymorphic, so typeid gives its dynamic type: a derived policy passed by base
    // reference is not taken for the plain one.
    return &typeid(policy) == &typeid(Base);
}

} // namespace

// This getter and the four below build their policy on first use, which the language makes
// thread-safe, and return the same object each time, so callers may keep the reference.
const ADTexterNullBase& GetGlobalDefaultNullTexter()
{
    static const ADTexterNullGlobalDefault s_texter;
    return s_texter;
}
const ADLesserNullBase& GetGlobalDefaultNullLesser()
{
    static const ADLesserNullGlobalDefault s_lesser;
    return s_lesser;
}
const ADTexterBase& GetPlainTexter()
{
    static const ADTexterBase s_texter;
    return s_texter;
}
const ADLesserBase& GetPlainLesser()
{
    static const ADLesserBase s_lesser;
    return s_lesser;
}
const ADEqualizerBase& GetPlainEqualizer()
{
    static const ADEqualizerBase s_equalizer;
    return s_equalizer;
}

std::wstring& GetText(const ADBase* holder, std::wstring& out, const ADTexterBase& texter,
                      const ADTexterNullBase& nullTexter)
{
    if (!holder) {
        out.clear();
        return out;
    }
    // Null is settled before any texter runs, so a custom texter is never handed a null holder.
    if (holder->IsNull())
        return nullTexter.GetText(out);
    if (IsPlain<ADTexterBase>(texter))
        return holder->GetText(out);
    return texter.GetText(out, holder);
}

std::wstring& GetText(const ADBase* holder, std::wstring& out, const ADTexterNullBase& nullTexter)
{
    return GetText(holder, out, GetPlainTexter(), nullTexter);
}

std::wstring& GetText(const ADBase* holder, std::wstring& out)
{
    return GetText(holder, out, GetPlainTexter(), GetGlobalDefaultNullTexter());
}

// A missing b counts as a null value, but a missing a equals nothing, not even a missing b. The
// order of the arguments therefore matters.
bool IsEqual(const ADBase* a, const ADBase* b, const ADEqualizerBase& equalizer)
{
    if (!a)
        return false;
    const bool aNull = a->IsNull();
    const bool bNull = !b || b->IsNull();
    // Two nulls are equal and a null never equals a value, whatever the equalizer says; past this
    // line b can be dereferenced.
    if (aNull || bNull)
        return aNull && bNull;
    if (IsPlain<ADEqualizerBase>(equalizer))
        return a->IsEqual(*b);
    return equalizer.IsEqual(a, b);
}

bool IsEqual(const ADBase* a, const ADBase* b)
{
    return IsEqual(a, b, GetPlainEqualizer());
}

bool IsLess(const ADBase* a, const ADBase* b, const ADLesserBase& lesser, const ADLesserNullBase& nullLesser)
{
    if (!a)
        return true;
    const bool aNull = a->IsNull();
    const bool bNull = !b || b->IsNull();
    // Two nulls tie, so neither sorts before the other. Against a value, the null policy alone
    // picks the side, and the next test gives the mirrored answer.
    if (aNull)
        return bNull ? false : nullLesser.IsNullLess();
    if (bNull)
        return !nullLesser.IsNullLess();
    if (IsPlain<ADLesserBase>(lesser))
        return a->IsLess(*b);
    return lesser.IsLess(a, b);
}

// On false the caller has to compare with IsLess instead. Signed integers flip the top bit so that
// unsigned order matches: -1 becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
bool GetOrderKey(const ADBase* value, const ADLesserBase& lesser, std::uint64_t& key)
{
    if (!value || value->IsNull() || !IsPlain<ADLesserBase>(lesser))
        return false;
    return value->GetOrderKey(key);
}

bool IsLess(const ADBase* a, const ADBase* b, const ADLesserNullBase& nullLesser)
{
    return IsLess(a, b, GetPlainLesser(), nullLesser);
}

bool IsLess(const ADBase* a, const ADBase* b)
{
    return IsLess(a, b, GetPlainLesser(), GetGlobalDefaultNullLesser());
}

bool IsNotEqual(const ADBase* a, const ADBase* b, const ADEqualizerBase& equalizer)
{
    if (!a)
        return true;
    return !IsEqual(a, b, equalizer);
}

bool IsNotEqual(const ADBase* a, const ADBase* b)
{
    return IsNotEqual(a, b, GetPlainEqualizer());
}

// The equalizer must agree with the lesser: two values that tie in order but are not equal would
// each be greater than the other.
bool IsGreater(const ADBase* a, const ADBase* b, const ADLesserBase& lesser, const ADLesserNullBase& nullLesser,
               const ADEqualizerBase& equalizer)
{
    if (!a)
        return true;
    if (IsEqual(a, b, equalizer))
        return false;
    return !IsLess(a, b, lesser, nullLesser);
}

bool IsGreater(const ADBase* a, const ADBase* b, const ADLesserNullBase& nullLesser)
{
    return IsGreater(a, b, GetPlainLesser(), nullLesser, GetPlainEqualizer());
}

std::wostream& WriteValue(const ADBase* holder, std::wostream& os)
{
    if (!holder)
        return os;
    std::wostringstream text;
    text.copyfmt(os);
    // The copied width would pad only the first piece a value writes. Cleared here, it is applied
    // once by os to the whole text, so 42 at width 10 gets eight fill characters.
    text.width(0);
    if (holder->IsNull())
        text << kNullMarker;
    else
        holder->Write(text);
    os << text.str();
    return os;
}

// Looks ahead up to 12 characters, so the stream's buffer must be able to step back that far.
std::wistream& ReadValue(ADBase* holder, std::wistream& is)
{
    if (!holder)
        return is;
    wchar_t read[kNullMarkerLength];
    std::size_t count = 0;
    // Stops early at a line end or the end of input: "42" gives a count of 2, too short for the
    // marker, and both characters are put back.
    while (count < kNullMarkerLength) {
        const std::wistream::int_type c = is.peek();
        if (c == std::wistream::traits_type::eof() || c == L'\n')
            break;
        read[count++] = static_cast<wchar_t>(is.get());
    }
    if (count == kNullMarkerLength && std::wstring_view(read, count) == std::wstring_view(kNullMarker)) {
        holder->SetNull();
        return is;
    }
    // Peeking at the end of input set eofbit, which would make the value's own read fail before it
    // began.
    if (is.eof())
        is.clear(is.rdstate() & ~std::ios::eofbit);
    for (std::size_t i = 0; i < count; ++i)
        is.unget();
    return holder->Read(is);
}

namespace detail {

std::wstring& FormatIntegerText(std::wstring& out, long long value)
{
    out = KezUtilities::FormatNumber(static_cast<std::int64_t>(value));
    return out;
}

std::wstring& FormatIntegerText(std::wstring& out, unsigned long long value)
{
    out = KezUtilities::FormatNumber(static_cast<std::uint64_t>(value));
    return out;
}

} // namespace detail

std::wostream& ADValueTraits<std::wstring>::Write(std::wostream& os, const std::wstring& v)
{
    return os << v;
}

std::wistream& ADValueTraits<std::wstring>::Read(std::wistream& is, AD<std::wstring>& holder)
{
    // Extraction ends at white space, so "New York" sets "New" and leaves the rest unread. A
    // failed read leaves the holder as it was.
    std::wstring word;
    is >> word;
    if (!is.fail())
        holder.Set(word);
    return is;
}

std::wstring& ADValueTraits<std::string>::GetText(std::wstring& out, const std::string& v)
{
    out = kez::utils::FromUtf8(v);
    return out;
}

std::wostream& ADValueTraits<std::string>::Write(std::wostream& os, const std::string& v)
{
    return os << kez::utils::FromUtf8(v);
}

std::wistream& ADValueTraits<std::string>::Read(std::wistream& is, AD<std::string>& holder)
{
    std::wstring word;
    is >> word;
    if (!is.fail())
        holder.Set(kez::utils::ToUtf8(word));
    return is;
}

std::wstring& ADValueTraits<float>::GetText(std::wstring& out, const float& v)
{
    // The user's number format: grouping, decimal sign and negative form of the locale.
    out = KezUtilities::FormatNumber(static_cast<double>(v), 2);
    return out;
}

std::wstring& ADValueTraits<double>::GetText(std::wstring& out, const double& v)
{
    out = kez::utils::ToWString(v, 2, false);
    return out;
}

} // namespace KezAD
