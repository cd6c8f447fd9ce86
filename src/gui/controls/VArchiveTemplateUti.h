#pragma once

// File-name templates of new archives: a text in which tokens in angle brackets ("<NICK>",
// "<yyyy>", ...) stand for the logged-in user, the server, the computer, a folder and the
// parts of a moment in local time.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/Singleton.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class CKezDbServer;

// What the tokens of a template stand for. Every text is fit for a file name.
struct SArchiveTemplateContext
{
    // From a logged-in server (or none: stand-in texts) and a folder or project (a null
    // UUID: stand-in texts); a time of 0 takes the current time.
    SArchiveTemplateContext(CKezDbServer* server, const CUUID& folder, __time64_t time);

    std::wstring m_strServer;
    std::wstring m_strNick;
    std::wstring m_strUser;
    std::wstring m_strFolder;
    std::wstring m_strPath;
    // Seconds since 1970, UTC.
    __time64_t m_time = 0;
};

// The tokens and their expansion; one process-wide instance.
class CVArchiveTemplateUti : public kez::utils::TSingleton<CVArchiveTemplateUti, 5, CVArchiveTemplateUti>
{
public:
    // The token ids, which are also their string ids and the insert menu's commands.
    enum : UINT
    {
        eTokenNick = 33800,
        eTokenUser = 33801,
        eTokenServer = 33802,
        eTokenFolder = 33803,
        eTokenPath = 33804,
        eTokenHost = 33805,
        eTokenHostIP = 33806,
        eTokenYear4 = 33807,
        eTokenYear3 = 33808,
        eTokenYear2 = 33809,
        eTokenYear1 = 33810,
        eTokenMonth = 33811,
        eTokenMonth2 = 33812,
        eTokenDay = 33813,
        eTokenDay2 = 33814,
        eTokenHour24 = 33815,
        eTokenHour24Two = 33816,
        eTokenHour12 = 33817,
        eTokenHour12Two = 33818,
        eTokenAmPmLetter = 33819,
        eTokenAmPm = 33820,
        eTokenMinute = 33821,
        eTokenMinute2 = 33822,
        eTokenSecond = 33823,
        eTokenSecond2 = 33824,
        eTokenMonthShortName = 33825,
        eTokenMonthLongName = 33826,
        eTokenDayShortName = 33827,
        eTokenDayLongName = 33828,
        eTokenFirst = eTokenNick,
        eTokenLast = eTokenDayLongName,
    };

    // The text of a string id; none when the table has no such string.
    using StringSource = std::function<std::optional<std::wstring>(UINT)>;

    // Texts from the program's string table, the default after the user's time format.
    CVArchiveTemplateUti();
    // An instance of its own over other texts and a time picture.
    CVArchiveTemplateUti(const StringSource& strings, const std::wstring& timePicture);
    ~CVArchiveTemplateUti() override;

    // Writes the expanded template into result; tokens without a value, and a '<' without a
    // closing '>', stay as written. Always true.
    bool Evaluate(const std::wstring& templateText, std::wstring& result, const SArchiveTemplateContext& context) const;
    // The value of one token as written in a template ("<nick>" and "<NICK>" alike);
    // tableText, when given, gets the table's own spelling of it. False when it has none.
    bool ExpandToken(const std::wstring& token, const SArchiveTemplateContext& context, std::wstring& value,
                     std::wstring* tableText = nullptr) const;
    // The value of a token id; false for the ids without one.
    bool GetTokenValue(UINT id, const SArchiveTemplateContext& context, std::wstring& value) const;
    // The token's text; the empty text for an id that is not in the table.
    const std::wstring& GetTokenText(UINT id) const;

    // The name of new archives when the user chose none.
    const std::wstring& GetDefaultTemplate() const { return m_strDefaultTemplate; }

    // Text of an id that the string table lacks.
    static constexpr const wchar_t* kMissingText = L"???";

private:
    void Build(const StringSource& strings, const std::wstring& timePicture);

    std::map<std::wstring, UINT> m_mapTokensByText;
    std::map<UINT, std::wstring> m_mapTokensById;
    const std::wstring m_strEmpty;
    std::wstring m_strMonthToken;
    std::wstring m_strHour24Token;
    std::wstring m_strDefaultTemplate;
};
