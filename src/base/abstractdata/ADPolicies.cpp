/*
 * Supplies the texts and orders that columns use in place of a value's own, together with the
 * process-wide defaults for nulls. The ADTexter and ADLesser templates unwrap the holders and pass
 * plain values to the data classes here, which format them or look names up in the server-data
 * caches. Id 0 and empty type names count as "nothing": they sort first, and id 0 shows no text.
 * Each ordering must stay strict, answering false for two equivalent values, because sorting
 * relies on it.
 */
#include "base/abstractdata/ADPolicies.h"

#include "base/utilities/AccessRights.h"

#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/TextWithUShort.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/ProcessorFrequency.h"

#include "base/utilities/CaseFold.h"
#include "base/utilities/ValueConversion.h"

namespace KezAD {

std::wstring& ADTexterBase::GetText(std::wstring& out, const ADBase*) const
{
    out = L"This method MUST be oberloaded by derived class";
    return out;
}

ADTexterBase* ADTexterBase::Clone() const
{
    return new ADTexterBase();
}

bool ADLesserBase::IsLess(const ADBase*, const ADBase*) const
{
    // False in both directions makes two holders equivalent, which is still a valid strict order.
    return false;
}

ADLesserBase* ADLesserBase::Clone() const
{
    return new ADLesserBase();
}

bool ADEqualizerBase::IsEqual(const ADBase*, const ADBase*) const
{
    return false;
}

ADEqualizerBase* ADEqualizerBase::Clone() const
{
    return new ADEqualizerBase();
}

const std::wstring& GetGlobalNullText()
{
    // Built on the first call, under the language's guard for local statics, so concurrent first
    // callers get the same finished object. The returned reference stays valid until static
    // destruction.
    static const std::wstring s_text;
    return s_text;
}

bool GetGlobalNullIsLess()
{
    return true;
}

std::wstring& ADTexterNullGlobalDefault::GetText(std::wstring& out) const
{
    out = GetGlobalNullText();
    return out;
}

std::wstring& ADTexterNull::GetText(std::wstring& out) const
{
    out = m_strText;
    return out;
}

bool ADLesserNullGlobalDefault::IsNullLess() const
{
    return GetGlobalNullIsLess();
}

} // namespace KezAD

namespace {

template <class N> std::wstring& Digits(std::wstring& out, N value)
{
    out = kez::utils::ToWString(value);
    return out;
}

} // namespace

std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const short& value) const
{
    return Digits(out, value);
}
std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const int& value) const
{
    return Digits(out, value);
}
std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const long& value) const
{
    return Digits(out, value);
}
std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const unsigned short& value) const
{
    return Digits(out, static_cast<unsigned int>(value));
}
std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const unsigned int& value) const
{
    return Digits(out, value);
}
std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const unsigned long& value) const
{
    return Digits(out, value);
}
std::wstring& ADTexterDataUnformatted::GetText(std::wstring& out, const unsigned char& value) const
{
    // Widened so that the code is converted as a number: 65 gives "65", not the character with
    // that code.
    return Digits(out, static_cast<unsigned int>(value));
}

std::wstring& ADTexterDataAccess::GetText(std::wstring& out, const unsigned short& rights) const
{
    return KezUtilities::GetAccessRightsText(out, rights);
}

namespace {

bool LessText(const std::wstring& a, const std::wstring& b, bool ignoreCase)
{
    // Without the flag the order is by character code, so "Zeta" sorts before "alpha" (90 against
    // 97).
    if (ignoreCase)
        return kez::utils::CompareNoCase(a, b) < 0;
    return a < b;
}

} // namespace

bool ADLesserDataAccess::IsLess(const unsigned short& a, const unsigned short& b) const
{
    return KezUtilities::IsAccessRightsLess(a, b);
}

std::wstring& ADTexterDataUsesOriginalDDCBehavior::GetText(std::wstring& out, const bool& value) const
{
    out = value ? L"Original DDC" : L"Standard";
    return out;
}

bool ADLesserDataCaseRegarding::IsLess(const std::wstring& a, const std::wstring& b) const
{
    return LessText(a, b, m_bIgnoreCase);
}

bool ADLesserDataTypeName::IsLess(const std::wstring& a, const std::wstring& b) const
{
    // Testing b first makes two empty names equivalent; with the tests swapped, each would be less
    // than the other.
    if (b.empty())
        return false;
    if (a.empty())
        return true;
    // The match is exact, even when case is ignored: "project" gets rank 2 and is sorted among the
    // other names.
    auto rank = [](const std::wstring& name) { return name == L"Project" ? 0 : name == L"Folder" ? 1 : 2; };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb;
    // Equal ranks below 2 mean that both names are the same word, so neither is less.
    if (ra < 2)
        return false;
    return LessText(a, b, m_bIgnoreCase);
}

namespace {

std::wstring NumberText(unsigned short value)
{
    std::wstring text;
    return KezAD::detail::FormatIntegerText(text, static_cast<unsigned long long>(value));
}

std::wstring Bracketed(unsigned short value)
{
    return L"<" + NumberText(value) + L">";
}

} // namespace

std::wstring& ADTexterDataTypeNameFromId::GetText(std::wstring& out, const unsigned short& typeId) const
{
    out.clear();
    if (typeId == 0)
        return out;
    const KezAD::IServerDataNames* names = KezAD::GetServerDataNames();
    // The lookup writes straight into out. Without a server, without a cache, or when the name is
    // missing or empty, control falls through and the id replaces whatever out holds.
    if (m_usServerId != 0 && names && names->FindTypeName(m_usServerId, typeId, out) && !out.empty())
        return out;
    // Type id 57 without a known name is shown as "<57>".
    out = Bracketed(typeId);
    return out;
}

bool ADLesserDataTypeNameFromId::IsLess(const unsigned short& a, const unsigned short& b) const
{
    if (b == 0)
        return false;
    if (a == 0)
        return true;
    // Ranks, not id values, decide here: id 2 sorts before id 1.
    const int ra = KezAD::GetObjectTypeRank(a);
    const int rb = KezAD::GetObjectTypeRank(b);
    if (ra != rb)
        return ra < rb;
    // Ranks 0 and 1 each belong to a single id, so equal ranks below 2 mean equal ids. With server
    // id 0 no names can be looked up, and all remaining ids are equivalent.
    if (ra < 2 || m_usServerId == 0)
        return false;
    return kez::utils::CompareNoCase(KezAD::GetTypeName(m_usServerId, a), KezAD::GetTypeName(m_usServerId, b)) < 0;
}

std::wstring& ADTexterDataUserNameFromId::GetText(std::wstring& out, const unsigned short& userId) const
{
    out.clear();
    if (userId == 0)
        return out;
    // Without a server the bare number is shown; the brackets are kept for an id whose name the
    // server's cache does not give.
    if (m_usServerId == 0) {
        out = NumberText(userId);
        return out;
    }
    out = KezAD::GetUserName(m_usServerId, userId);
    if (out.empty())
        out = Bracketed(userId);
    return out;
}

bool ADLesserDataUserNameFromId::IsLess(const unsigned short& a, const unsigned short& b) const
{
    if (b == 0)
        return false;
    if (a == 0)
        return true;
    if (m_usServerId == 0)
        return false;
    // Compares the looked-up names, not the shown texts. Two ids whose names come back empty are
    // therefore equivalent, though they are shown as different bracketed numbers.
    return kez::utils::CompareNoCase(KezAD::GetUserName(m_usServerId, a), KezAD::GetUserName(m_usServerId, b)) < 0;
}

bool ADLesserDataCaseRegarding::IsLess(const CTextWithUShort& a, const CTextWithUShort& b) const
{
    const int ra = KezAD::GetObjectTypeRank(a.GetUShort());
    const int rb = KezAD::GetObjectTypeRank(b.GetUShort());
    // The tag outweighs the text: a project "zoo" (tag 2) sorts before a folder "abc" (tag 1).
    if (ra != rb)
        return ra < rb;
    return LessText(a.GetText(), b.GetText(), m_bIgnoreCase);
}

namespace {

// The user's date pattern: the long one with the date-form flag set, else the short one.
const wchar_t* UserDatePattern(bool dateForm)
{
    const CLocaleInfo* info = CLocaleInfo::Instance();
    return dateForm ? info->GetLongDatePattern().c_str() : info->GetShortDatePattern().c_str();
}

} // namespace

std::wstring& ADTexterDataLocaleDate::GetText(std::wstring& out, const CTimeVQZA& time) const
{
    const __int64 seconds = time.GetTime();
    // The date-form flag is used twice: it picks the long or short user pattern, and it is passed
    // on for the formatter itself. A null pattern means that no user pattern was requested.
    return KezUtilities::FormatDate(out, seconds, m_bUseUserPattern ? UserDatePattern(m_bDateForm) : nullptr,
                                    m_bDateForm, m_strZeroText);
}

std::wstring& ADTexterDataLocaleDateTime::GetText(std::wstring& out, const CTimeVQZA& time) const
{
    const __int64 seconds = time.GetTime();
    // Date and time patterns are chosen independently, so a column can combine a user pattern for
    // one with null for the other.
    const wchar_t* datePattern = m_bUseUserDatePattern ? UserDatePattern(m_bDateForm) : nullptr;
    const wchar_t* timePattern = m_bUseUserTimePattern ? CLocaleInfo::Instance()->GetTimePattern().c_str() : nullptr;
    return KezUtilities::FormatDateTime(out, seconds, datePattern, timePattern, m_bWithSeconds, m_bDateForm,
                                        m_bTimeFirst, m_strBetween, m_strAfter, m_strZeroText, m_bWithMinutes);
}

std::wstring& ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes::GetText(std::wstring& out, const std::uint64_t& bytes) const
{
    // The formatter takes a signed size; values below 2^63 pass through the cast unchanged.
    out = KezUtilities::FormatByteSize(static_cast<std::int64_t>(bytes));
    return out;
}

std::wstring& ADTexterDataDurationInSecondsFromTicks::GetText(std::wstring& out, const std::uint64_t& ticks) const
{
    // Zero and the all-ones value are markers, not durations. Both must be handled before the
    // division, which would otherwise show them as zero seconds or as an enormous time.
    if (ticks == 0) {
        out = L"Not measurable on this machine";
        return out;
    }
    if (ticks == ~std::uint64_t(0)) {
        out = L"Determining...";
        return out;
    }
    const LONGLONG frequency = CProcessorFrequency::GetFrequency();
    // Ticks divided by ticks per second: 25,000,000 ticks at a frequency of 10,000,000 give 2.5. A
    // frequency that is not positive is replaced by 1, which avoids a division by zero and shows
    // the raw tick count as seconds.
    const double seconds = static_cast<double>(ticks) / static_cast<double>(frequency > 0 ? frequency : 1);
    out = KezUtilities::FormatNumber(seconds, 6) + L" seconds";
    return out;
}
