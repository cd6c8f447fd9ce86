/*
 * Prepares the filter values of the journal pane once and then matches journal entries against
 * them one at a time. The constructor converts the texts to UTF-8, sets a flag per criterion in
 * use and parses the two UUID texts; the matching reads only these results, so nothing of the
 * criteria is converted again per entry. The check for the user works on the raw values instead.
 * Neither the constructor nor the matching calls it, so a caller that wants it must run it itself.
 */
#include "gui/journalwin/filter/JournalFilterCriteria.h"

#include "base/utilities/TextConversion.h"
#include "base/utilities/VSysJournalData.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lowered(std::string text)
{
    // The cast matters where char is signed: bytes of a multi-byte UTF-8 character are then
    // negative, which std::tolower does not accept. In the "C" locale only A to Z change, so an
    // accented capital still differs from its small letter.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsAny(const std::wstring& application)
{
    return application.empty() || application == kez::journalwin::kAnyApplication;
}

bool Parse(const std::string& text, CUUID& uuid)
{
    return !text.empty() && uuid.initFromString(text);
}

// The entry's UUID differs from the criterion: by value when the criterion parsed, else by
// the text form 15.
bool Differs(const CUUID& value, bool parsed, const CUUID& criterion, const std::string& text)
{
    return parsed ? !(value == criterion) : value.ToString(CUUID::uuidFmt) != text;
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. The texts, bounds
// and keys must therefore stay declared above the flags computed from them, and m_bActive below
// the seven flags it combines.
JournalFilterCriteria::JournalFilterCriteria(const SJournalFilterValues& values)
    : m_strApplication(IsAny(values.m_strApplicationId) ? std::string()
                                                        : kez::utils::WideToUtf8(values.m_strApplicationId)),
      m_strSystemId(kez::utils::WideToUtf8(values.m_strSystemId)), m_i64From(values.m_i64From),
      m_i64Until(values.m_i64Until), m_strLike(Lowered(kez::utils::WideToUtf8(values.m_strLike))),
      m_strUnlike(Lowered(kez::utils::WideToUtf8(values.m_strUnlike))), m_vecAlertKeys(values.m_vecAlertKeys),
      m_bApplicationSet(!m_strApplication.empty()), m_bSystemIdSet(!m_strSystemId.empty()), m_bFromSet(m_i64From != 0),
      m_bUntilSet(m_i64Until != 0), m_bLikeSet(!m_strLike.empty()), m_bUnlikeSet(!m_strUnlike.empty()),
      m_bKeysPresent(!m_vecAlertKeys.empty()), m_bActive(m_bApplicationSet || m_bSystemIdSet || m_bFromSet ||
                                                         m_bUntilSet || m_bLikeSet || m_bUnlikeSet || m_bKeysPresent)
{
    // A text that does not parse is no error here: its flag stays false and Differs falls back to
    // comparing texts.
    m_bApplicationParsed = Parse(m_strApplication, m_uuidApplication);
    m_bSystemIdParsed = Parse(m_strSystemId, m_uuidSystemId);
}

namespace kez::journalwin {

bool IsFilteredOut(const VSysJournalData& record, const JournalFilterCriteria& criteria)
{
    if (criteria.m_bApplicationSet && Differs(record.ApplicationID, criteria.m_bApplicationParsed,
                                              criteria.m_uuidApplication, criteria.m_strApplication))
        return true;
    if (criteria.m_bSystemIdSet &&
        Differs(record.SystemID, criteria.m_bSystemIdParsed, criteria.m_uuidSystemId, criteria.m_strSystemId))
        return true;
    const std::int64_t date = record.Date.sec();
    // Both bounds are inclusive: with 100 and 200 set, entries of second 100 and second 200 pass,
    // those of 99 and 201 do not.
    if (criteria.m_bFromSet && date < criteria.m_i64From)
        return true;
    if (criteria.m_bUntilSet && date > criteria.m_i64Until)
        return true;
    // Lowering Data costs a copy of the text, so it is made only when one of the two criteria
    // needs it, and once for both.
    if (criteria.m_bLikeSet || criteria.m_bUnlikeSet) {
        const std::string data = Lowered(record.Data);
        if (criteria.m_bLikeSet && data.find(criteria.m_strLike) == std::string::npos)
            return true;
        if (criteria.m_bUnlikeSet && data.find(criteria.m_strUnlike) != std::string::npos)
            return true;
    }
    if (criteria.m_bKeysPresent) {
        // The pane casts the levels of its keys in the same way, so a negative level still finds
        // its key: -1 is 65535 on both sides.
        const auto level = static_cast<std::uint16_t>(record.AlertLevel);
        const bool matched =
            std::any_of(criteria.m_vecAlertKeys.begin(), criteria.m_vecAlertKeys.end(), [&](const SAlertKey& key) {
                return key.Level == level && key.ApplicationID == record.ApplicationID;
            });
        if (!matched)
            return true;
    }
    return false;
}

std::wstring CheckJournalFilterValues(const SJournalFilterValues& values)
{
    if (!values.m_strSystemId.empty()) {
        CUUID parsed;
        if (values.m_strSystemId.find(L'\0') != std::wstring::npos ||
            !parsed.initFromString(kez::utils::WideToUtf8(values.m_strSystemId)))
            return L"The system id \"" + values.m_strSystemId +
                   L"\" is not a valid UUID. Correct it or empty the \"UUID:\" field.";
    }
    // Equal dates are accepted, and a bound of 0 takes no part in the comparison.
    if (values.m_i64From != 0 && values.m_i64Until != 0 && values.m_i64Until < values.m_i64From)
        return L"The second date lies before the first one. Choose a second date that is not earlier than the "
               L"first.";
    if (values.m_strLike.find(L'\0') != std::wstring::npos || values.m_strUnlike.find(L'\0') != std::wstring::npos)
        return L"The \"Like\" and \"Unlike\" texts must not contain NUL characters.";
    return {};
}

} // namespace kez::journalwin
