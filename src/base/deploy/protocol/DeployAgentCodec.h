#pragma once

// The deploy-agent line form and field codec. A line is a decimal code, then, when there are
// parameters, one space and the parameter text: fields separated by commas, list items by
// semicolons, strings between double quotes with backslash-escaped quotes, "0" for an empty list
// or record. Every reader and writer of the protocol, on the console's and on the agent's side,
// goes through these functions.

#include "base/deploy/protocol/DeployAgentRecords.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How one field is read and which value it yields. The numbers are internal; they are not sent.
enum EDeployAgentParameterKind : int
{
    eParamBool = 1,
    eParamShort = 2,
    eParamUShort = 3,
    eParamInt = 4,
    eParamInt64 = 5,
    eParamUInt = 6,
    eParamLong = 7,
    eParamULong = 8,
    eParamString = 9,
    eParamUInt64 = 10,
    eParamUUID = 11,
    eParamRunningTask = 12,
    eParamTaskDeployStarted = 13,
    eParamNone = 14,
    eParamTaskFinished = 15,
    eParamTaskRange = 16,
    eParamTaskPosition = 17,
    eParamTaskPositionBase = 18,
    eParamInitializeInfoOld = 19,
    eParamInitializeInfo = 20,
    eParamTaskPaused = 21,
    eParamTaskContinued = 22,
    eParamTaskStopped = 23,
    eParamDBVersion = 24,
    eParamTaskAdvancedInfo = 25,
    eParamDeployAgentServer = 26,
    eParamDestinationServerStats = 27,
    eParamVecOfTaskPositionBase = 28,
    eParamDeployAgentServerList = 29,
    eParamVecOfRunningTasks = 30,
    eParamDestinationServerStatsList = 31,
    eParamStatisticsGeneral = 32,
    eParamStatisticsMemory = 33,
    eParamStatisticsDiskSpace = 34,
    eParamStatisticsHealth = 35,
    eParamStatistics = 36,
    eParamConfiguration = 37,
    eParamVersionInfo = 38,
    eParamProperties = 39,
    eParamTaskRestartedByThreadID = 40,
    eParamTaskRestartedByTaskID = 41,
    eParamHAPartner = 42,
    eParamHAPartnerEx = 43,
    eParamHAStatus = 44,
    eParamStringList = 45,
    eParamEventTaskPaused = 46,
    eParamDeployAgentServerEx = 47,
    eParamFirst = eParamBool,
    eParamLast = eParamDeployAgentServerEx,
};

// The value type each kind yields. "long" and "unsigned long" are the protocol's 32-bit types.
template <EDeployAgentParameterKind K> struct SDeployAgentKindValue;
#define KEZ_DEPLOY_AGENT_KIND_VALUE(kind, type)                                                                        \
    template <> struct SDeployAgentKindValue<kind>                                                                     \
    {                                                                                                                  \
        using Type = type;                                                                                             \
    }
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamBool, bool);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamShort, std::int16_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamUShort, std::uint16_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamInt, std::int32_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamInt64, std::int64_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamUInt, std::uint32_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamLong, std::int32_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamULong, std::uint32_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamString, std::wstring);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamUInt64, std::uint64_t);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamUUID, CUUID);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamRunningTask, SRunningTask);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskDeployStarted, STaskDeployStarted);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskFinished, STaskFinished);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskRange, STaskRange);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskPosition, STaskPosition);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskPositionBase, STaskPositionBase);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamInitializeInfoOld, SInitializeInfoOld);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamInitializeInfo, SInitializeInfo);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskPaused, STaskPaused);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskContinued, STaskContinued);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskStopped, STaskStopped);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamDBVersion, DBVERSION);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskAdvancedInfo, STaskAdvancedInfo);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamDeployAgentServer, SDeployAgentServer);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamDestinationServerStats, SDestinationServerStats);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamVecOfTaskPositionBase, CVecOfTaskPositionBase);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamDeployAgentServerList, std::vector<SDeployAgentServer>);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamVecOfRunningTasks, CVecOfRunningTasks);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamDestinationServerStatsList, std::vector<SDestinationServerStats>);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamStatisticsGeneral, SDeployAgentStatisticsGeneral);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamStatisticsMemory, SDeployAgentStatisticsMemory);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamStatisticsDiskSpace, SDeployAgentStatisticsDiskSpace);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamStatisticsHealth, SDeployAgentStatisticsHealth);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamStatistics, SDeployAgentStatistics);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamConfiguration, SDeployAgentConfiguration);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamVersionInfo, SDeployAgentVersionInfo);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamProperties, SDeployAgentProperties);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskRestartedByThreadID, STaskRestartedByThreadID);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamTaskRestartedByTaskID, STaskRestartedByTaskID);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamHAPartner, SHAPartner);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamHAPartnerEx, SHAPartnerEx);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamHAStatus, SHAStatus);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamStringList, std::vector<std::wstring>);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamEventTaskPaused, SEventTaskPaused);
KEZ_DEPLOY_AGENT_KIND_VALUE(eParamDeployAgentServerEx, SDeployAgentServerEx);
#undef KEZ_DEPLOY_AGENT_KIND_VALUE
template <EDeployAgentParameterKind K> using DeployAgentKindValue = typename SDeployAgentKindValue<K>::Type;

namespace kez::deploy {

// The separators, shared by the readers and the writers.
inline constexpr wchar_t kCommandSeparator[] = L" ";
inline constexpr wchar_t kFieldSeparator[] = L",";
inline constexpr wchar_t kListSeparator[] = L";";
inline constexpr wchar_t kQuote[] = L"\"";
inline constexpr wchar_t kEscape[] = L"\\";

// Caps on outside text; a text over a cap is malformed. A line of 64 KiB is far beyond anything
// an agent sends (its largest answer, the properties, is well under 4 KiB).
inline constexpr std::size_t kMaxLineLength = 64 * 1024;
inline constexpr std::size_t kMaxListItems = 10000;
// Records read inside records; the deepest record of the protocol is read four levels down.
inline constexpr int kMaxNesting = 16;

// One piece of a split parameter text. numeric: the piece holds no quote and only the digits 0 to
// 9 (an empty piece counts); clear for every other piece and for every list item.
struct SFieldItem
{
    std::wstring text;
    bool numeric = false;

    bool operator==(const SFieldItem&) const = default;
};
using CFieldItems = std::vector<SFieldItem>;

// Parsed values, one per parameter read, each holding exactly DeployAgentKindValue<kind> of the
// kind it was read with, beside the list of the kinds that were requested.
using CParsedValues = std::vector<std::any>;
using CParameterKinds = std::vector<EDeployAgentParameterKind>;

// The value at index as T; null when there is none or it is of another type.
template <class T> const T* GetParsedValue(const CParsedValues& values, std::size_t index)
{
    return index < values.size() ? std::any_cast<T>(&values[index]) : nullptr;
}

// Code text and parameter text of a line, cut at the first space; false only for an empty line.
bool SplitCommand(const std::wstring& line, std::wstring& code, std::wstring& parameters);
// The fields of a parameter text, or its list items when a semicolon stands outside quotes;
// single: take the whole text as one item unless it is a list. False for an empty text, for more
// than kMaxListItems items, and for a field whose quotes do not enclose it as one quoted text
// (text before the opening quote, one lone quote, more than two quotes).
bool SplitFields(const std::wstring& text, bool single, CFieldItems& items);
// The items of a list field: "0" is the empty list; an empty text fails.
bool SplitList(const std::wstring& text, CFieldItems& items);
// Every backslash-quote pair becomes a quote; nothing else changes.
std::wstring UnescapeField(const std::wstring& text);
// The quoted form of a string field: unescaped quotes escaped, the whole between quotes.
std::wstring EncodeField(const std::wstring& text);
// Upper case character by character (towupper).
void ToUpperInPlace(std::wstring& text);
bool IsAllDigits(const std::wstring& text);

// Received UTF-8 text to a wide string; 7-bit text is widened byte by byte.
std::wstring ConvertText(const std::string& text);
// The UTF-8 text to send; 7-bit text is narrowed character by character.
std::string ConvertTextToWire(const std::wstring& text);

// Reads a parameter text by a list of kinds. minimum > 0: an older agent may send as few as
// minimum fields, and the values read stop there. On failure the values read so far stay in
// values. depth: how many records enclose the text (kMaxNesting at most).
bool ParseFields(const std::wstring& text, const CParameterKinds& kinds, CParsedValues& values, int minimum = 0,
                 int depth = 0);
// Releases every value and empties both lists.
void DeleteParsedValues(CParsedValues& values, CParameterKinds& kinds);

// The one-field readers of the simple kinds.
bool ParseBoolField(const SFieldItem& field, bool& value);
bool ParseShortField(const SFieldItem& field, std::int16_t& value);
bool ParseUShortField(const SFieldItem& field, std::uint16_t& value);
bool ParseIntField(const SFieldItem& field, std::int32_t& value);
bool ParseInt64Field(const SFieldItem& field, std::int64_t& value);
bool ParseUIntField(const SFieldItem& field, std::uint32_t& value);
bool ParseLongField(const SFieldItem& field, std::int32_t& value);
bool ParseULongField(const SFieldItem& field, std::uint32_t& value);
bool ParseUInt64Field(const SFieldItem& field, std::uint64_t& value);
bool ParseStringField(const SFieldItem& field, std::wstring& value);
bool ParseUUIDField(const SFieldItem& field, CUUID& value);

// The record writers: "name","HOST",port,status (and ,0 or ,1 for the flag); false, text
// untouched, for an empty name or naming service or a status below 1. The list joins entries with
// semicolons and fails when empty or on the first entry that fails.
bool DeployAgentServerToText(const SDeployAgentServer& server, std::wstring& text);
bool DeployAgentServerExToText(const SDeployAgentServerEx& server, std::wstring& text);
bool DeployAgentServersToText(const std::vector<SDeployAgentServer>& servers, std::wstring& text);

// Builds a parameter text field by field, for the writers of either side: numbers in decimal,
// flags as 0 or 1, strings and sub-records through EncodeField, raw text as it is.
class CFieldWriter
{
public:
    CFieldWriter& Add(std::uint64_t value);
    CFieldWriter& Add(std::int64_t value);
    CFieldWriter& Add(std::uint32_t value) { return Add(static_cast<std::uint64_t>(value)); }
    CFieldWriter& Add(std::int32_t value) { return Add(static_cast<std::int64_t>(value)); }
    CFieldWriter& Add(std::uint16_t value) { return Add(static_cast<std::uint64_t>(value)); }
    CFieldWriter& Add(std::int16_t value) { return Add(static_cast<std::int64_t>(value)); }
    CFieldWriter& Add(bool value);
    CFieldWriter& Add(const CUUID& value);
    CFieldWriter& Add(const DBVERSION& value);
    // A string, quoted.
    CFieldWriter& Add(const std::wstring& value);
    CFieldWriter& Add(const wchar_t* value) { return Add(std::wstring(value)); }
    // A record's or list's own text, quoted so that it stays one field.
    CFieldWriter& AddQuoted(const std::wstring& text) { return Add(text); }
    // Text that goes on the wire as it is.
    CFieldWriter& AddRaw(const std::wstring& text);

    const std::wstring& Text() const { return m_text; }

private:
    void Separate();

    std::wstring m_text;
    bool m_empty = true;
};

// Joins list items with semicolons; an empty list is "0".
std::wstring JoinList(const std::vector<std::wstring>& items);

// The line: code, then a space and the parameters when there are any.
std::wstring MakeLine(std::uint32_t code, const std::wstring& parameters);

} // namespace kez::deploy

// Turns one received line into a result code and typed values: 0 when the code is not one the
// interpreter handles, 1 when the line is empty, over kez::deploy::kMaxLineLength, its code is
// not a number or its parameters do not read, otherwise the code. E enumerates the inbound codes.
template <class E, class TText> class CVCommandInterpreterBase
{
public:
    CVCommandInterpreterBase() = default;
    CVCommandInterpreterBase(const CVCommandInterpreterBase&) = delete;
    CVCommandInterpreterBase& operator=(const CVCommandInterpreterBase&) = delete;
    virtual ~CVCommandInterpreterBase() { kez::deploy::DeleteParsedValues(m_values, m_kinds); }

    std::uint32_t Interpret(const TText& line)
    {
        kez::deploy::DeleteParsedValues(m_values, m_kinds);
        m_result = 1;
        if (line.empty() || line.size() > kez::deploy::kMaxLineLength)
            return m_result;
        std::wstring code;
        std::wstring parameters;
        kez::deploy::SplitCommand(ConvertText(line), code, parameters);
        std::uint16_t value = 0;
        if (!kez::deploy::ParseUShortField(kez::deploy::SFieldItem{code, kez::deploy::IsAllDigits(code)}, value))
            return m_result;
        m_result = value;
        ParseParameters(parameters);
        if (m_result == 0 || m_result == 1)
            kez::deploy::DeleteParsedValues(m_values, m_kinds);
        return m_result;
    }

    std::uint32_t GetResult() const { return m_result; }
    E GetCode() const { return static_cast<E>(m_result); }
    const kez::deploy::CParsedValues& GetValues() const { return m_values; }
    const kez::deploy::CParameterKinds& GetKinds() const { return m_kinds; }
    template <class T> const T* GetValue(std::size_t index) const
    {
        return kez::deploy::GetParsedValue<T>(m_values, index);
    }

protected:
    // Chooses the kinds for the current code (m_result) and reads the parameter text; sets
    // m_result to 0 or 1 on failure.
    virtual void ParseParameters(const std::wstring& parameters) = 0;
    virtual std::wstring ConvertText(const TText& text) = 0;

    // Reads the parameters by kinds; a failure sets the result to 1.
    bool ReadParameters(const std::wstring& parameters, kez::deploy::CParameterKinds kinds, int minimum = 0)
    {
        m_kinds = std::move(kinds);
        if (kez::deploy::ParseFields(parameters, m_kinds, m_values, minimum))
            return true;
        m_result = 1;
        return false;
    }

    std::uint32_t m_result = 0;
    kez::deploy::CParsedValues m_values;
    kez::deploy::CParameterKinds m_kinds;
};
