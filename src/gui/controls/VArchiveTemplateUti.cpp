#include "gui/controls/VArchiveTemplateUti.h"

#include "base/servers/KezDbServer.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/platform/ui/StringTable.h"

#include <ctime>
#include <cwctype>

namespace {

std::wstring FitForFileName(const std::wstring& text, const wchar_t* missing)
{
    std::wstring result;
    return ReplaceInvalidFileNameChars(text, result, missing, false);
}

std::wstring TwoDigits(int value)
{
    std::wstring text = std::to_wstring(value);
    if (text.size() == 1)
        text.insert(text.begin(), L'0');
    return text;
}

// The name picture ("MMM", "dddd", ...) through the user's date formatting.
std::wstring FormatDatePicture(const SYSTEMTIME& time, const std::wstring& picture)
{
    wchar_t buffer[128] = {};
    if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), buffer, 128) <= 0)
        return {};
    return buffer;
}

} // namespace

SArchiveTemplateContext::SArchiveTemplateContext(CKezDbServer* server, const CUUID& folder, __time64_t time)
    : m_time(time != 0 ? time : _time64(nullptr))
{
    if (server) {
        m_strServer = server->GetServerNameForFileName();
        m_strNick = server->GetUserNameForFileName();
        m_strUser = server->GetUserFullNameForFileName();
        if (!folder.IsNull()) {
            m_strFolder = FitForFileName(server->GetName(folder.GetGUID()), L"unknown");
            m_strPath = FitForFileName(server->GetPathName(folder.GetGUID(), true), L"unknown");
        }
    } else {
        m_strServer = L"QZ@Host";
        m_strNick = L"Nick";
        m_strUser = L"User";
    }
    if (m_strFolder.empty())
        m_strFolder = L"Scenes";
    if (m_strPath.empty())
        m_strPath = L"data_Production_Scenes";
}

CVArchiveTemplateUti::CVArchiveTemplateUti()
{
    Build(&kez::ui::FindString, kez::win::GetLocaleRecord().timeFormat);
}

CVArchiveTemplateUti::CVArchiveTemplateUti(const StringSource& strings, const std::wstring& timePicture)
{
    Build(strings, timePicture);
}

CVArchiveTemplateUti::~CVArchiveTemplateUti() = default;

void CVArchiveTemplateUti::Build(const StringSource& strings, const std::wstring& timePicture)
{
    for (UINT id = eTokenFirst; id <= eTokenLast; ++id) {
        std::optional<std::wstring> text = strings ? strings(id) : std::nullopt;
        const std::wstring token = text ? *text : std::wstring(kMissingText);
        if (m_mapTokensByText.emplace(token, id).second)
            m_mapTokensById.emplace(id, token);
    }
    m_strMonthToken = GetTokenText(eTokenMonth2);
    m_strHour24Token = GetTokenText(eTokenHour24Two);

    const bool clock24 = timePicture.find(L"HH") != std::wstring::npos;
    m_strDefaultTemplate = GetTokenText(eTokenNick) + L"'s-Archive-from-" + GetTokenText(eTokenServer) + L"-" +
                           GetTokenText(eTokenYear4) + L"-" + GetTokenText(eTokenMonth2) + L"-" +
                           GetTokenText(eTokenDay2) + L"-" + GetTokenText(clock24 ? eTokenHour24Two : eTokenHour12Two) +
                           GetTokenText(eTokenMinute2) + GetTokenText(eTokenSecond2) +
                           (clock24 ? std::wstring() : GetTokenText(eTokenAmPm));
}

const std::wstring& CVArchiveTemplateUti::GetTokenText(UINT id) const
{
    const auto it = m_mapTokensById.find(id);
    return it != m_mapTokensById.end() ? it->second : m_strEmpty;
}

bool CVArchiveTemplateUti::Evaluate(const std::wstring& templateText, std::wstring& result,
                                    const SArchiveTemplateContext& context) const
{
    if (templateText.find(L'<') == std::wstring::npos) {
        result = templateText;
        return true;
    }
    std::wstring out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t open = templateText.find(L'<', start);
        if (open == std::wstring::npos) {
            out.append(templateText, start, std::wstring::npos);
            break;
        }
        out.append(templateText, start, open - start);
        const std::size_t close = templateText.find(L'>', open);
        if (close == std::wstring::npos) {
            out.append(templateText, open, std::wstring::npos);
            break;
        }
        const std::wstring token = templateText.substr(open, close - open + 1);
        std::wstring value;
        out += ExpandToken(token, context, value) ? value : token;
        start = close + 1;
    }
    result = std::move(out);
    return true;
}

bool CVArchiveTemplateUti::ExpandToken(const std::wstring& token, const SArchiveTemplateContext& context,
                                       std::wstring& value, std::wstring* tableText) const
{
    if (token.size() < 3 || token[0] != L'<')
        return false;
    auto found = m_mapTokensByText.find(token);
    if (found == m_mapTokensByText.end()) {
        std::wstring upper = token;
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        // "<MM>" and "<mm>", "<HH>" and "<hh>" differ only in case: a mixed form means neither.
        if (upper == m_strMonthToken || upper == m_strHour24Token)
            return false;
        found = m_mapTokensByText.find(upper);
        if (found == m_mapTokensByText.end()) {
            std::wstring lower = token;
            for (wchar_t& c : lower)
                c = static_cast<wchar_t>(std::towlower(c));
            found = m_mapTokensByText.find(lower);
            if (found == m_mapTokensByText.end())
                return false;
        }
    }
    if (!GetTokenValue(found->second, context, value))
        return false;
    if (tableText)
        *tableText = found->first;
    return true;
}

bool CVArchiveTemplateUti::GetTokenValue(UINT id, const SArchiveTemplateContext& context, std::wstring& value) const
{
    switch (id) {
    case eTokenNick:
        value = context.m_strNick;
        return true;
    case eTokenUser:
        value = context.m_strUser;
        return true;
    case eTokenServer:
        value = context.m_strServer;
        return true;
    case eTokenFolder:
        value = context.m_strFolder;
        return true;
    case eTokenPath:
        value = context.m_strPath;
        return true;
    case eTokenHost:
        value = GetLocalComputerName();
        return true;
    default:
        break;
    }
    if (id < eTokenYear4 || id > eTokenLast)
        return false;

    std::tm local{};
    const __time64_t time = context.m_time;
    // A moment the C runtime cannot convert gives the fields of 1970-01-01 00:00:00.
    if (_localtime64_s(&local, &time) != 0) {
        local = std::tm{};
        local.tm_year = 70;
        local.tm_mday = 1;
        local.tm_wday = 4;
    }
    const int year = local.tm_year + 1900;
    const int hour = local.tm_hour;
    switch (id) {
    case eTokenYear4:
    case eTokenYear3:
        value = std::to_wstring(year);
        return true;
    case eTokenYear2:
    case eTokenYear1: {
        const std::wstring text = std::to_wstring(year);
        value = text.size() > 2 ? text.substr(2, 2) : std::wstring();
        return true;
    }
    case eTokenMonth:
        value = std::to_wstring(local.tm_mon + 1);
        return true;
    case eTokenMonth2:
        value = TwoDigits(local.tm_mon + 1);
        return true;
    case eTokenDay:
        value = std::to_wstring(local.tm_mday);
        return true;
    case eTokenDay2:
        value = TwoDigits(local.tm_mday);
        return true;
    case eTokenHour24:
        value = std::to_wstring(hour);
        return true;
    case eTokenHour24Two:
        value = TwoDigits(hour);
        return true;
    case eTokenHour12:
        value = std::to_wstring(hour > 12 ? hour - 12 : hour);
        return true;
    case eTokenHour12Two:
        value = TwoDigits(hour > 12 ? hour - 12 : hour);
        return true;
    case eTokenAmPmLetter:
        value = hour < 12 ? L"A" : L"P";
        return true;
    case eTokenAmPm:
        value = hour < 12 ? L"AM" : L"PM";
        return true;
    case eTokenMinute:
        value = std::to_wstring(local.tm_min);
        return true;
    case eTokenMinute2:
        value = TwoDigits(local.tm_min);
        return true;
    case eTokenSecond:
        value = std::to_wstring(local.tm_sec);
        return true;
    case eTokenSecond2:
        value = TwoDigits(local.tm_sec);
        return true;
    default:
        break;
    }
    // The names: the token without its brackets is the date picture.
    const std::wstring& token = GetTokenText(id);
    if (token.size() < 3)
        return false;
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(local.tm_mon + 1);
    date.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    date.wDay = static_cast<WORD>(local.tm_mday);
    date.wHour = static_cast<WORD>(hour);
    date.wMinute = static_cast<WORD>(local.tm_min);
    date.wSecond = static_cast<WORD>(local.tm_sec);
    value = FormatDatePicture(date, token.substr(1, token.size() - 2));
    return true;
}
