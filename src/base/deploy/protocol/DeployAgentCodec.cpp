#include "base/deploy/protocol/DeployAgentCodec.h"

#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <type_traits>

namespace kez::deploy {

namespace {

// The longest decimal text each numeric type may have, from its limit written out; computed once
// at start-up.
struct SMaxLengths
{
    std::size_t shortValue;
    std::size_t ushortValue;
    std::size_t intValue;
    std::size_t int64Value;
    std::size_t uintValue;
    std::size_t longValue;
    std::size_t ulongValue;
    std::size_t uint64Value;
    std::size_t uuid;
};

const SMaxLengths& MaxLengths()
{
    static const SMaxLengths lengths = [] {
        const auto digits = [](std::uint64_t limit) { return std::to_string(limit).size(); };
        constexpr std::uint64_t int32Max = std::numeric_limits<std::int32_t>::max();
        SMaxLengths result{};
        result.shortValue = digits(std::numeric_limits<std::int16_t>::max());
        result.ushortValue = digits(std::numeric_limits<std::int16_t>::max());
        result.intValue = digits(int32Max);
        result.int64Value = digits(std::numeric_limits<std::int64_t>::max());
        result.uintValue = digits(int32Max) + 1;
        result.longValue = digits(int32Max);
        result.ulongValue = digits(int32Max) + 1;
        result.uint64Value = digits(std::numeric_limits<std::int64_t>::max());
        result.uuid = CUUID().ToString(CUUID::uuidFmt).size();
        return result;
    }();
    return lengths;
}

// Filled during static initialisation so that no reader computes it under way.
[[maybe_unused]] const SMaxLengths& g_maxLengthsAtStart = MaxLengths();

constexpr wchar_t kQuoteChar = L'"';
constexpr wchar_t kEscapeChar = L'\\';
constexpr wchar_t kFieldChar = L',';
constexpr wchar_t kListChar = L';';

bool IsLiveQuote(const std::wstring& text, std::size_t pos)
{
    return text[pos] == kQuoteChar && (pos == 0 || text[pos - 1] != kEscapeChar);
}

// The decimal value of an all-digit text, saturating at the largest 64-bit unsigned value.
std::uint64_t DecimalValue(const std::wstring& text)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (wchar_t ch : text) {
        const std::uint64_t digit = static_cast<std::uint64_t>(ch - L'0');
        if (value > (max - digit) / 10)
            return max;
        value = value * 10 + digit;
    }
    return value;
}

// The common checks of a numeric field; value is its decimal value.
bool NumericField(const SFieldItem& field, std::size_t maxLength, std::uint64_t& value)
{
    if (!field.numeric || !IsAllDigits(field.text) || field.text.size() > maxLength)
        return false;
    value = DecimalValue(field.text);
    return true;
}

// A number below bound (exclusive) of at most maxLength digits.
template <typename T> bool ParseBelow(const SFieldItem& field, std::size_t maxLength, std::uint64_t bound, T& value)
{
    std::uint64_t number = 0;
    if (!NumericField(field, maxLength, number) || number >= bound)
        return false;
    value = static_cast<T>(number);
    return true;
}

// A number of at most maxLength digits; larger ones read as ceiling.
template <typename T> bool ParseClamped(const SFieldItem& field, std::size_t maxLength, std::uint64_t ceiling, T& value)
{
    std::uint64_t number = 0;
    if (!NumericField(field, maxLength, number))
        return false;
    value = static_cast<T>(std::min<std::uint64_t>(number, ceiling));
    return true;
}

bool IsCompoundKind(int kind)
{
    return (kind >= eParamRunningTask && kind <= eParamLast) && kind != eParamNone && kind != eParamDBVersion &&
           kind != eParamVersionInfo;
}

template <class T> const T& Value(const CParsedValues& values, std::size_t index)
{
    return *std::any_cast<T>(&values[index]);
}

std::wstring String(const CParsedValues& values, std::size_t index)
{
    return Value<std::wstring>(values, index);
}

std::wstring Upper(std::wstring text)
{
    ToUpperInPlace(text);
    return text;
}

// Reads text by kinds into values as the parts of one record.
bool ReadRecord(const std::wstring& text, const CParameterKinds& kinds, int minimum, CParsedValues& values, int depth)
{
    return ParseFields(text, kinds, values, minimum, depth + 1);
}

// A server entry, "0" for none; the entry with the flag reads a fifth field.
template <class Server> bool ReadServer(const std::wstring& field, Server& server, int depth)
{
    constexpr bool withFlag = std::is_same_v<Server, SDeployAgentServerEx>;
    const std::wstring text = UnescapeField(field);
    if (text == L"0") {
        server = Server{};
        return true;
    }
    CParameterKinds kinds = {eParamString, eParamString, eParamUInt, eParamInt};
    if constexpr (withFlag)
        kinds.push_back(eParamBool);
    CParsedValues v;
    if (!ReadRecord(text, kinds, 0, v, depth))
        return false;
    Server read;
    read.serverName = String(v, 0);
    read.namingServiceHost = Upper(String(v, 1));
    read.tcpPort = Value<std::uint32_t>(v, 2);
    read.status = Value<std::int32_t>(v, 3);
    if constexpr (withFlag)
        read.forced = Value<bool>(v, 4);
    server = std::move(read);
    return true;
}

bool ReadVersion(const std::wstring& field, DBVERSION& version, int depth)
{
    CParsedValues v;
    if (!ReadRecord(UnescapeField(field), {eParamInt, eParamInt, eParamInt, eParamInt}, 0, v, depth))
        return false;
    const auto part = [&v](std::size_t i) { return static_cast<std::uint32_t>(Value<std::int32_t>(v, i)); };
    version = DBVERSION(part(0) & 0xFF, part(1) & 0xFF, part(2) & 0xFFFF, part(3), false);
    return true;
}

bool ReadDestinationStats(const std::wstring& text, SDestinationServerStats& stats, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamString, eParamInt64, eParamInt64, eParamLong, eParamLong, eParamUInt64}, 0, v, depth))
        return false;
    stats = SDestinationServerStats(String(v, 0), Value<std::int64_t>(v, 1), Value<std::int64_t>(v, 2),
                                    Value<std::int32_t>(v, 3), Value<std::int32_t>(v, 4), Value<std::uint64_t>(v, 5));
    return true;
}

bool ReadRunningTask(const std::wstring& text, SRunningTask& task, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamUInt,   eParamString, eParamUUID,   eParamUUID,   eParamString, eParamString,
                           eParamUInt64, eParamBool,   eParamLong,   eParamLong,   eParamBool,   eParamString,
                           eParamUInt64, eParamUInt64, eParamShort,  eParamShort,  eParamInt64,  eParamInt64,
                           eParamUShort, eParamUUID,   eParamString, eParamString, eParamShort},
                    14, v, depth))
        return false;
    SRunningTask t;
    t.threadId = Value<std::uint32_t>(v, 0);
    t.name = String(v, 1);
    t.taskUUID = Value<CUUID>(v, 2);
    t.secondUUID = Value<CUUID>(v, 3);
    t.sourceServerAfterAt = String(v, 4);
    t.sourceServerBeforeAt = String(v, 5);
    t.startTime = Value<std::uint64_t>(v, 6);
    t.recovered = Value<bool>(v, 7);
    t.totalAmount = Value<std::int32_t>(v, 8);
    t.actualAmount = Value<std::int32_t>(v, 9);
    t.secondFlag = Value<bool>(v, 10);
    t.owner = String(v, 11);
    t.value1 = Value<std::uint64_t>(v, 12);
    t.value2 = Value<std::uint64_t>(v, 13);
    const std::size_t n = v.size();
    if (n == 18 || n == 19 || n == 23) {
        t.taskType = Value<std::int16_t>(v, 14);
        t.taskState = Value<std::int16_t>(v, 15);
        t.updateQueueSize = Value<std::int64_t>(v, 16);
        t.verifiedQueueSize = Value<std::int64_t>(v, 17);
    }
    if (n == 19 || n == 23)
        t.pauseReason = Value<std::uint16_t>(v, 18);
    if (n == 23) {
        t.currentObjectUUID = Value<CUUID>(v, 19);
        t.currentObject = String(v, 20);
        t.currentTargetServer = String(v, 21);
        t.currentProgress = Value<std::int16_t>(v, 22);
    }
    task = std::move(t);
    return true;
}

// The position members after the flag, from the values at offset on (wire field 4 of the base).
void FillPosition(const CParsedValues& v, std::size_t offset, std::size_t n, STaskPositionBase& p)
{
    p.threadId = Value<std::uint32_t>(v, 0);
    p.actualAmount = Value<std::uint32_t>(v, 1);
    p.flag = Value<bool>(v, 2);
    if (n == offset + 4 || n == offset + 8) {
        p.taskState = Value<std::int16_t>(v, offset);
        p.totalAmount = Value<std::uint32_t>(v, offset + 1);
        p.updateQueueSize = Value<std::int64_t>(v, offset + 2);
        p.verifiedQueueSize = Value<std::int64_t>(v, offset + 3);
    }
    if (n == offset + 8) {
        p.currentObjectUUID = Value<CUUID>(v, offset + 4);
        p.currentObject = String(v, offset + 5);
        p.currentTargetServer = String(v, offset + 6);
        p.currentProgress = Value<std::int16_t>(v, offset + 7);
    }
}

bool ReadTaskPositionBase(const std::wstring& text, STaskPositionBase& position, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text,
                    {eParamUInt, eParamULong, eParamBool, eParamShort, eParamULong, eParamInt64, eParamInt64,
                     eParamUUID, eParamString, eParamString, eParamShort},
                    3, v, depth))
        return false;
    STaskPositionBase p;
    FillPosition(v, 3, v.size(), p);
    position = std::move(p);
    return true;
}

bool ReadTaskPosition(const std::wstring& text, STaskPosition& position, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text,
                    {eParamUInt, eParamULong, eParamBool, eParamInt, eParamShort, eParamULong, eParamInt64, eParamInt64,
                     eParamUUID, eParamString, eParamString, eParamShort},
                    4, v, depth))
        return false;
    STaskPosition p;
    FillPosition(v, 4, v.size(), p);
    p.extraValue = Value<std::int32_t>(v, 3);
    position = std::move(p);
    return true;
}

// Reads a list field item by item with the item kind; T is the value type of that kind.
template <class T, class TList>
bool ReadList(const std::wstring& text, EDeployAgentParameterKind itemKind, TList& list, int depth)
{
    CFieldItems items;
    if (depth + 1 > kMaxNesting || !SplitList(text, items))
        return false;
    TList result;
    result.reserve(items.size());
    for (const SFieldItem& item : items) {
        CParsedValues v;
        if (!ParseFields(item.text, {itemKind}, v, 0, depth + 1) || v.empty())
            return false;
        result.push_back(std::move(*std::any_cast<T>(&v[0])));
    }
    list = std::move(result);
    return true;
}

bool ReadTaskAdvancedInfo(const std::wstring& text, STaskAdvancedInfo& info, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamUInt, eParamString, eParamUUID, eParamString, eParamString, eParamShort}, 2, v, depth))
        return false;
    STaskAdvancedInfo result;
    result.threadId = Value<std::uint32_t>(v, 0);
    if (!ReadList<SDestinationServerStats>(String(v, 1), eParamDestinationServerStats, result.destinationStats,
                                           depth + 1))
        return false;
    if (v.size() == 6) {
        result.uuid = Value<CUUID>(v, 2);
        result.text1 = String(v, 3);
        result.text2 = String(v, 4);
        result.shortValue = Value<std::int16_t>(v, 5);
    }
    info = std::move(result);
    return true;
}

template <class T> bool ReadThreadEvent(const std::wstring& text, T& event, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamUInt, eParamInt}, 0, v, depth))
        return false;
    event = T(Value<std::uint32_t>(v, 0), Value<std::int32_t>(v, 1));
    return true;
}

bool ReadInitializeInfo(const std::wstring& text, SInitializeInfo& info, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text,
                    {eParamUInt, eParamString, eParamDBVersion, eParamUInt64, eParamBool, eParamShort, eParamShort,
                     eParamShort, eParamShort, eParamString, eParamStringList, eParamBool, eParamBool, eParamString},
                    2, v, depth))
        return false;
    SInitializeInfo result;
    result.tcpPort = Value<std::uint32_t>(v, 0);
    result.agentName = String(v, 1);
    const std::size_t n = v.size();
    if (n == 5 || n >= 11) {
        result.version = Value<DBVERSION>(v, 2);
        result.currentTime = Value<std::uint64_t>(v, 3);
        result.flag1 = Value<bool>(v, 4);
    }
    if (n >= 11) {
        result.shortValue1 = Value<std::int16_t>(v, 5);
        result.shortValue2 = Value<std::int16_t>(v, 6);
        result.shortValue3 = Value<std::int16_t>(v, 7);
        result.shortValue4 = Value<std::int16_t>(v, 8);
        result.text1 = String(v, 9);
        result.texts = Value<std::vector<std::wstring>>(v, 10);
    }
    if (n >= 12)
        result.flag2 = Value<bool>(v, 11);
    if (n >= 13)
        result.flag3 = Value<bool>(v, 12);
    if (n >= 14)
        result.lastText = String(v, 13);
    info = std::move(result);
    return true;
}

bool ReadStatisticsGeneral(const std::wstring& text, SDeployAgentStatisticsGeneral& general, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text,
                    {eParamUInt64, eParamUInt64, eParamString, eParamLong, eParamInt64, eParamInt64, eParamLong,
                     eParamLong, eParamDeployAgentServerList, eParamUInt},
                    9, v, depth))
        return false;
    SDeployAgentStatisticsGeneral g;
    g.value1 = Value<std::uint64_t>(v, 0);
    g.value2 = Value<std::uint64_t>(v, 1);
    g.text = String(v, 2);
    g.tasksExecuted = Value<std::int32_t>(v, 3);
    g.amountSucceeded = Value<std::int64_t>(v, 4);
    g.amountFailed = Value<std::int64_t>(v, 5);
    g.filesSucceeded = Value<std::int32_t>(v, 6);
    g.filesFailed = Value<std::int32_t>(v, 7);
    g.servers = Value<std::vector<SDeployAgentServer>>(v, 8);
    if (v.size() == 10)
        g.lastValue = Value<std::uint32_t>(v, 9);
    general = std::move(g);
    return true;
}

bool ReadStatisticsMemory(const std::wstring& text, SDeployAgentStatisticsMemory& memory, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamLong, eParamLong, eParamLong}, 0, v, depth))
        return false;
    memory =
        SDeployAgentStatisticsMemory(Value<std::int32_t>(v, 0), Value<std::int32_t>(v, 1), Value<std::int32_t>(v, 2));
    return true;
}

bool ReadStatisticsDiskSpace(const std::wstring& text, SDeployAgentStatisticsDiskSpace& disk, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamLong, eParamLong, eParamLong, eParamLong, eParamLong}, 0, v, depth))
        return false;
    disk =
        SDeployAgentStatisticsDiskSpace(Value<std::int32_t>(v, 0), Value<std::int32_t>(v, 1), Value<std::int32_t>(v, 2),
                                        Value<std::int32_t>(v, 3), Value<std::int32_t>(v, 4));
    return true;
}

bool ReadConfiguration(const std::wstring& text, SDeployAgentConfiguration& config, int depth)
{
    CParsedValues v;
    if (!ReadRecord(text, {eParamUInt,   eParamUInt,   eParamUInt,  eParamUInt,  eParamUInt,
                           eParamUInt,   eParamUInt,   eParamUInt,  eParamUInt,  eParamDeployAgentServer,
                           eParamString, eParamUShort, eParamULong, eParamUInt,  eParamString,
                           eParamUInt,   eParamUInt,   eParamBool,  eParamULong, eParamULong,
                           eParamBool,   eParamString, eParamULong},
                    11, v, depth))
        return false;
    // Forms of older agents: 11 to 16 values give wire fields 1 to 11 only (13 give 1 to 13);
    // from 17 on every value read is used.
    std::size_t used = v.size();
    if (used < 17 && used != 13)
        used = 11;
    const auto u32 = [&v](std::size_t i) { return Value<std::uint32_t>(v, i); };
    SDeployAgentConfiguration c;
    c.portTCP = u32(0);
    c.portUDP = u32(1);
    c.eventLogLevel = u32(2);
    c.journalLogLevel = u32(3);
    c.sameLogLevelBufferAmount = u32(4);
    c.logCheckInterval = u32(5);
    c.sleepInMsBetweenReconnectTries = u32(6);
    c.noOfReconnectTries = u32(7);
    c.timeoutInMsForFailover = u32(8);
    c.loggingServer = Value<SDeployAgentServer>(v, 9);
    c.dataDirectory = String(v, 10);
    if (used >= 13) {
        c.deletionWarningPercent = static_cast<std::int16_t>(Value<std::uint16_t>(v, 11));
        c.deletionWarningMaxFiles = u32(12);
    }
    if (used >= 17) {
        c.haPortTCP = u32(13);
        c.haPartner = String(v, 14);
        c.haModeCurrent = u32(15);
        c.haModeOriginal = u32(16);
    }
    if (used >= 18)
        c.originalDDCBehaviour = Value<bool>(v, 17);
    if (used >= 19)
        c.defaultGlobalTimeoutInMs = u32(18);
    if (used >= 20)
        c.defaultOpenServerTimeoutInMs = u32(19);
    if (used >= 21)
        c.overwriteFilesIfNewer = Value<bool>(v, 20);
    if (used >= 22)
        c.haPartnerIP = String(v, 21);
    if (used >= 23)
        c.bufferMultiplier = u32(22);
    config = std::move(c);
    return true;
}

bool ReadHAPartner(const std::wstring& field, SHAPartner& partner, int depth)
{
    const std::wstring text = UnescapeField(field);
    if (text == L"0") {
        partner = SHAPartner();
        return true;
    }
    CParsedValues v;
    if (!ReadRecord(text, {eParamString, eParamUInt, eParamString}, 2, v, depth))
        return false;
    partner = SHAPartner(Upper(String(v, 0)), Value<std::uint32_t>(v, 1), v.size() == 3 ? String(v, 2) : L"");
    return true;
}

bool ReadHAPartnerEx(const std::wstring& field, SHAPartnerEx& partner, int depth)
{
    const std::wstring text = UnescapeField(field);
    if (text == L"0") {
        partner = SHAPartnerEx();
        return true;
    }
    CParsedValues v;
    if (!ReadRecord(text, {eParamString, eParamUInt, eParamUInt, eParamString}, 3, v, depth))
        return false;
    partner =
        SHAPartnerEx(SHAPartner(Upper(String(v, 0)), Value<std::uint32_t>(v, 2), v.size() == 4 ? String(v, 3) : L""),
                     Value<std::uint32_t>(v, 1));
    return true;
}

bool ReadHAStatus(const std::wstring& field, SHAStatus& status, int depth)
{
    const std::wstring text = UnescapeField(field);
    if (text == L"0") {
        status = SHAStatus();
        return true;
    }
    CParsedValues v;
    if (!ReadRecord(text, {eParamString, eParamUShort, eParamUShort, eParamUShort, eParamString}, 4, v, depth))
        return false;
    status = SHAStatus(Upper(String(v, 0)), Value<std::uint16_t>(v, 1), Value<std::uint16_t>(v, 2),
                       Value<std::uint16_t>(v, 3), v.size() == 5 ? String(v, 4) : L"");
    return true;
}

bool ReadField(const SFieldItem& field, EDeployAgentParameterKind kind, CParsedValues& values, int depth);

// The parts of the properties answer, in order, and the most fields each may hold. The form is
// written down in PropertiesAnswer.md beside this file.
struct SPropertiesPart
{
    EDeployAgentParameterKind kind;
    std::size_t maxFields;
};
constexpr SPropertiesPart kPropertiesParts[] = {{eParamStatisticsGeneral, 10},
                                                {eParamStatisticsMemory, 3},
                                                {eParamStatisticsDiskSpace, 5},
                                                {eParamConfiguration, 23},
                                                {eParamVersionInfo, 3}};

// Exactly count quoted parts: each a quote, its text and the next live quote, a comma between two
// parts and nothing after the last. The texts keep their escapes.
bool SplitQuotedParts(const std::wstring& text, std::size_t count, std::vector<std::wstring>& parts)
{
    parts.clear();
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != kFieldChar)
                return false;
            ++pos;
        }
        if (pos >= text.size() || text[pos] != kQuoteChar)
            return false;
        std::size_t close = pos + 1;
        while (close < text.size() && !IsLiveQuote(text, close))
            ++close;
        if (close == text.size())
            return false;
        parts.push_back(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    return pos == text.size();
}

// An unescaped part: at most maxFields fields, each either bare (no quote, no semicolon) or one
// quoted text holding no quote that ends at the comma after it or at the end. An escaped quote
// anywhere would open a third level of quoting, which the answer does not have.
bool IsPropertiesPart(const std::wstring& part, std::size_t maxFields)
{
    if (part.find(L"\\\"") != std::wstring::npos)
        return false;
    std::size_t pos = 0;
    for (std::size_t fields = 1; fields <= maxFields; ++fields) {
        std::size_t end = 0;
        if (pos < part.size() && part[pos] == kQuoteChar) {
            end = part.find(kQuoteChar, pos + 1);
            if (end == std::wstring::npos)
                return false;
            ++end;
        } else {
            end = part.find_first_of(L",;\"", pos);
        }
        if (end == std::wstring::npos || end == part.size())
            return true;
        if (part[end] != kFieldChar)
            return false;
        pos = end + 1;
    }
    return false;
}

bool ReadField(const SFieldItem& field, EDeployAgentParameterKind kind, CParsedValues& values, int depth);

// Unlike the other records that hold records, the answer's parts are unescaped before they are
// read, as a server entry is: read as they travel, no version text could ever be read.
bool ReadProperties(const std::wstring& text, SDeployAgentProperties& properties, int depth)
{
    std::vector<std::wstring> parts;
    if (depth + 1 > kMaxNesting || !SplitQuotedParts(text, std::size(kPropertiesParts), parts))
        return false;
    CParsedValues v;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::wstring part = UnescapeField(parts[i]);
        if (!IsPropertiesPart(part, kPropertiesParts[i].maxFields) ||
            !ReadField(SFieldItem{part, false}, kPropertiesParts[i].kind, v, depth + 1))
            return false;
    }
    properties = SDeployAgentProperties(
        SDeployAgentStatistics(Value<SDeployAgentStatisticsGeneral>(v, 0),
                               SDeployAgentStatisticsHealth(Value<SDeployAgentStatisticsMemory>(v, 1),
                                                            Value<SDeployAgentStatisticsDiskSpace>(v, 2))),
        Value<SDeployAgentConfiguration>(v, 3), Value<SDeployAgentVersionInfo>(v, 4));
    return true;
}

// Reads one field by its kind and appends the value; false when the field is refused.
bool ReadField(const SFieldItem& field, EDeployAgentParameterKind kind, CParsedValues& values, int depth)
{
    const auto simple = [&values, &field](auto reader, auto value) {
        if (!reader(field, value))
            return false;
        values.emplace_back(std::move(value));
        return true;
    };
    const auto compound = [&values, &field, depth](auto reader, auto value) {
        if (!reader(field.text, value, depth))
            return false;
        values.emplace_back(std::move(value));
        return true;
    };
    const std::wstring& text = field.text;
    switch (kind) {
    case eParamBool:
        return simple(ParseBoolField, bool());
    case eParamShort:
        return simple(ParseShortField, std::int16_t());
    case eParamUShort:
        return simple(ParseUShortField, std::uint16_t());
    case eParamInt:
        return simple(ParseIntField, std::int32_t());
    case eParamInt64:
        return simple(ParseInt64Field, std::int64_t());
    case eParamUInt:
        return simple(ParseUIntField, std::uint32_t());
    case eParamLong:
        return simple(ParseLongField, std::int32_t());
    case eParamULong:
        return simple(ParseULongField, std::uint32_t());
    case eParamString:
        return simple(ParseStringField, std::wstring());
    case eParamUInt64:
        return simple(ParseUInt64Field, std::uint64_t());
    case eParamUUID:
        return simple(ParseUUIDField, CUUID());
    case eParamRunningTask:
        return compound(ReadRunningTask, SRunningTask());
    case eParamTaskDeployStarted: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamUInt, eParamLong, eParamInt}, 0, v, depth))
            return false;
        values.emplace_back(
            STaskDeployStarted(Value<std::uint32_t>(v, 0), Value<std::int32_t>(v, 1), Value<std::int32_t>(v, 2)));
        return true;
    }
    case eParamTaskFinished:
        return compound(ReadThreadEvent<STaskFinished>, STaskFinished());
    case eParamTaskRange: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamUInt, eParamULong, eParamInt}, 0, v, depth))
            return false;
        values.emplace_back(
            STaskRange(Value<std::uint32_t>(v, 0), Value<std::uint32_t>(v, 1), Value<std::int32_t>(v, 2)));
        return true;
    }
    case eParamTaskPosition:
        return compound(ReadTaskPosition, STaskPosition());
    case eParamTaskPositionBase:
        return compound(ReadTaskPositionBase, STaskPositionBase());
    case eParamInitializeInfoOld: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamUInt, eParamString}, 0, v, depth))
            return false;
        values.emplace_back(SInitializeInfoOld(Value<std::uint32_t>(v, 0), String(v, 1)));
        return true;
    }
    case eParamInitializeInfo:
        return compound(ReadInitializeInfo, SInitializeInfo());
    case eParamTaskPaused:
        return compound(ReadThreadEvent<STaskPaused>, STaskPaused());
    case eParamTaskContinued:
        return compound(ReadThreadEvent<STaskContinued>, STaskContinued());
    case eParamTaskStopped:
        return compound(ReadThreadEvent<STaskStopped>, STaskStopped());
    case eParamDBVersion:
        return compound(ReadVersion, DBVERSION());
    case eParamTaskAdvancedInfo:
        return compound(ReadTaskAdvancedInfo, STaskAdvancedInfo());
    case eParamDeployAgentServer:
        return compound(ReadServer<SDeployAgentServer>, SDeployAgentServer());
    case eParamDestinationServerStats:
        return compound(ReadDestinationStats, SDestinationServerStats());
    case eParamVecOfTaskPositionBase: {
        CVecOfTaskPositionBase list;
        if (!ReadList<STaskPositionBase>(text, eParamTaskPositionBase, list, depth))
            return false;
        values.emplace_back(std::move(list));
        return true;
    }
    case eParamDeployAgentServerList: {
        std::vector<SDeployAgentServer> list;
        if (!ReadList<SDeployAgentServer>(text, eParamDeployAgentServer, list, depth))
            return false;
        values.emplace_back(std::move(list));
        return true;
    }
    case eParamVecOfRunningTasks: {
        CVecOfRunningTasks list;
        if (!ReadList<SRunningTask>(text, eParamRunningTask, list, depth))
            return false;
        values.emplace_back(std::move(list));
        return true;
    }
    case eParamDestinationServerStatsList: {
        std::vector<SDestinationServerStats> list;
        if (!ReadList<SDestinationServerStats>(text, eParamDestinationServerStats, list, depth))
            return false;
        values.emplace_back(std::move(list));
        return true;
    }
    case eParamStatisticsGeneral:
        return compound(ReadStatisticsGeneral, SDeployAgentStatisticsGeneral());
    case eParamStatisticsMemory:
        return compound(ReadStatisticsMemory, SDeployAgentStatisticsMemory());
    case eParamStatisticsDiskSpace:
        return compound(ReadStatisticsDiskSpace, SDeployAgentStatisticsDiskSpace());
    case eParamStatisticsHealth: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamStatisticsMemory, eParamStatisticsDiskSpace}, 0, v, depth))
            return false;
        values.emplace_back(SDeployAgentStatisticsHealth(Value<SDeployAgentStatisticsMemory>(v, 0),
                                                         Value<SDeployAgentStatisticsDiskSpace>(v, 1)));
        return true;
    }
    case eParamStatistics: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamStatisticsGeneral, eParamStatisticsMemory, eParamStatisticsDiskSpace}, 0, v,
                        depth))
            return false;
        values.emplace_back(
            SDeployAgentStatistics(Value<SDeployAgentStatisticsGeneral>(v, 0),
                                   SDeployAgentStatisticsHealth(Value<SDeployAgentStatisticsMemory>(v, 1),
                                                                Value<SDeployAgentStatisticsDiskSpace>(v, 2))));
        return true;
    }
    case eParamConfiguration:
        return compound(ReadConfiguration, SDeployAgentConfiguration());
    case eParamVersionInfo: {
        // Its three versions hold commas, so it always travels as one quoted field holding quoted
        // fields; read unchanged, as the other records are, it could never be read.
        CParsedValues v;
        if (!ReadRecord(UnescapeField(text), {eParamDBVersion, eParamDBVersion, eParamDBVersion}, 0, v, depth))
            return false;
        values.emplace_back(
            SDeployAgentVersionInfo(Value<DBVERSION>(v, 0), Value<DBVERSION>(v, 1), Value<DBVERSION>(v, 2)));
        return true;
    }
    case eParamProperties:
        return compound(ReadProperties, SDeployAgentProperties());
    case eParamTaskRestartedByThreadID:
        return compound(ReadThreadEvent<STaskRestartedByThreadID>, STaskRestartedByThreadID());
    case eParamTaskRestartedByTaskID: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamUUID, eParamInt}, 0, v, depth))
            return false;
        values.emplace_back(STaskRestartedByTaskID(Value<CUUID>(v, 0), Value<std::int32_t>(v, 1)));
        return true;
    }
    case eParamHAPartner:
        return compound(ReadHAPartner, SHAPartner());
    case eParamHAPartnerEx:
        return compound(ReadHAPartnerEx, SHAPartnerEx());
    case eParamHAStatus:
        return compound(ReadHAStatus, SHAStatus());
    case eParamStringList: {
        std::vector<std::wstring> list;
        if (!ReadList<std::wstring>(text, eParamString, list, depth))
            return false;
        values.emplace_back(std::move(list));
        return true;
    }
    case eParamEventTaskPaused: {
        CParsedValues v;
        if (!ReadRecord(text, {eParamUInt, eParamInt}, 1, v, depth))
            return false;
        values.emplace_back(SEventTaskPaused(Value<std::uint32_t>(v, 0),
                                             v.size() == 2 ? static_cast<std::uint32_t>(Value<std::int32_t>(v, 1))
                                                           : static_cast<std::uint32_t>(eDeployAgentPaused)));
        return true;
    }
    case eParamDeployAgentServerEx:
        return compound(ReadServer<SDeployAgentServerEx>, SDeployAgentServerEx());
    case eParamNone:
        return false;
    }
    return false;
}

} // namespace

bool SplitCommand(const std::wstring& line, std::wstring& code, std::wstring& parameters)
{
    if (line.empty())
        return false;
    const std::size_t space = line.find(kCommandSeparator[0]);
    if (space == std::wstring::npos) {
        code = line;
        parameters.clear();
    } else {
        code = line.substr(0, space);
        parameters = line.substr(space + 1);
    }
    return true;
}

bool SplitFields(const std::wstring& text, bool single, CFieldItems& items)
{
    items.clear();
    if (text.empty())
        return false;
    std::size_t liveQuotes = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        liveQuotes += IsLiveQuote(text, i) ? 1 : 0;
    // A last unpaired live quote opens no range.
    const std::size_t pairedQuotes = liveQuotes - liveQuotes % 2;

    // The separators outside quoted ranges, semicolons and commas apart.
    std::vector<std::size_t> semicolons;
    std::vector<std::size_t> commas;
    bool inRange = false;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLiveQuote(text, i)) {
            if (seen < pairedQuotes)
                inRange = !inRange;
            ++seen;
        } else if (!inRange && text[i] == kListChar) {
            semicolons.push_back(i);
        } else if (!inRange && text[i] == kFieldChar) {
            commas.push_back(i);
        }
    }
    const auto cut = [&text](const std::vector<std::size_t>& at, auto&& add) {
        if (at.size() + 1 > kMaxListItems)
            return false;
        std::size_t start = 0;
        for (std::size_t pos : at) {
            if (!add(text.substr(start, pos - start)))
                return false;
            start = pos + 1;
        }
        return add(text.substr(start));
    };
    if (!semicolons.empty())
        return cut(semicolons, [&items](std::wstring piece) {
            items.push_back({std::move(piece), false});
            return true;
        });
    if (single) {
        items.push_back({text, false});
        return true;
    }
    const bool ok = cut(commas, [&items](std::wstring piece) {
        if (piece.find(kQuoteChar) == std::wstring::npos) {
            const bool numeric = IsAllDigits(piece);
            items.push_back({std::move(piece), numeric});
            return true;
        }
        std::vector<std::size_t> live;
        for (std::size_t i = 0; i < piece.size(); ++i)
            if (IsLiveQuote(piece, i))
                live.push_back(i);
        if (live.empty()) {
            items.push_back({std::move(piece), false});
            return true;
        }
        // The protocol writes a quoted field as quote, text, quote; anything else is refused.
        if (live.size() != 2 || live[0] != 0)
            return false;
        items.push_back({piece.substr(1, live[1] - 1), false});
        return true;
    });
    if (!ok)
        items.clear();
    return ok;
}

bool SplitList(const std::wstring& text, CFieldItems& items)
{
    items.clear();
    if (text == L"0")
        return true;
    if (text.empty())
        return false;
    return SplitFields(text, true, items) && !items.empty();
}

std::wstring UnescapeField(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEscapeChar && i + 1 < text.size() && text[i + 1] == kQuoteChar) {
            result += kQuoteChar;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::wstring EncodeField(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size() + 2);
    result += kQuoteChar;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLiveQuote(text, i))
            result += kEscapeChar;
        result += text[i];
    }
    result += kQuoteChar;
    return result;
}

void ToUpperInPlace(std::wstring& text)
{
    for (wchar_t& ch : text)
        ch = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(ch)));
}

bool IsAllDigits(const std::wstring& text)
{
    for (wchar_t ch : text)
        if (ch < L'0' || ch > L'9')
            return false;
    return true;
}

std::wstring ConvertText(const std::string& text)
{
    return kez::utils::FromUtf8(text);
}

std::string ConvertTextToWire(const std::wstring& text)
{
    return kez::utils::ToUtf8(text);
}

bool ParseBoolField(const SFieldItem& field, bool& value)
{
    std::uint64_t number = 0;
    if (field.text.size() != 1 || !NumericField(field, 1, number))
        return false;
    value = number != 0;
    return true;
}

bool ParseShortField(const SFieldItem& field, std::int16_t& value)
{
    return ParseBelow(field, MaxLengths().shortValue, 32767, value);
}

bool ParseUShortField(const SFieldItem& field, std::uint16_t& value)
{
    return ParseBelow(field, MaxLengths().ushortValue, 32767, value);
}

bool ParseIntField(const SFieldItem& field, std::int32_t& value)
{
    return ParseBelow(field, MaxLengths().intValue, 2147483647u, value);
}

bool ParseInt64Field(const SFieldItem& field, std::int64_t& value)
{
    return ParseBelow(field, MaxLengths().int64Value,
                      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()), value);
}

bool ParseUIntField(const SFieldItem& field, std::uint32_t& value)
{
    return ParseBelow(field, MaxLengths().uintValue, 2147483647u, value);
}

bool ParseLongField(const SFieldItem& field, std::int32_t& value)
{
    return ParseClamped(field, MaxLengths().longValue, std::numeric_limits<std::int32_t>::max(), value);
}

bool ParseULongField(const SFieldItem& field, std::uint32_t& value)
{
    return ParseClamped(field, MaxLengths().ulongValue, std::numeric_limits<std::uint32_t>::max(), value);
}

bool ParseUInt64Field(const SFieldItem& field, std::uint64_t& value)
{
    return !field.text.empty() &&
           ParseClamped(field, MaxLengths().uint64Value, std::numeric_limits<std::int64_t>::max(), value);
}

bool ParseStringField(const SFieldItem& field, std::wstring& value)
{
    if (field.numeric)
        return false;
    value = UnescapeField(field.text);
    return true;
}

bool ParseUUIDField(const SFieldItem& field, CUUID& value)
{
    if (field.numeric || field.text.empty() || field.text.size() > MaxLengths().uuid)
        return false;
    CUUID parsed;
    if (!parsed.initFromString(ConvertTextToWire(field.text)))
        return false;
    value = parsed;
    return true;
}

bool ParseFields(const std::wstring& text, const CParameterKinds& kinds, CParsedValues& values, int minimum, int depth)
{
    if (depth > kMaxNesting || text.size() > kMaxLineLength)
        return false;
    CFieldItems fields;
    if (kinds.size() == 1 && IsCompoundKind(kinds[0])) {
        fields.push_back({text, false});
    } else {
        if (!SplitFields(text, false, fields))
            return false;
        if (fields.size() < kinds.size() && !(minimum > 0 && fields.size() >= static_cast<std::size_t>(minimum)))
            return false;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (minimum > 0 && i >= static_cast<std::size_t>(minimum) && i == fields.size())
            return true;
        // A missing field reads as the placeholder, which every kind refuses.
        if (i >= fields.size())
            return false;
        if (kinds[i] < eParamFirst || kinds[i] > eParamLast || !ReadField(fields[i], kinds[i], values, depth))
            return false;
    }
    return true;
}

void DeleteParsedValues(CParsedValues& values, CParameterKinds& kinds)
{
    values.clear();
    kinds.clear();
}

namespace {

// The fields both server entries start with; false for an entry the console never writes.
template <typename Server> bool AddServerFields(const Server& server, CFieldWriter& writer)
{
    if (server.serverName.empty() || server.namingServiceHost.empty() || server.status < 1)
        return false;
    writer.Add(server.serverName).Add(Upper(server.namingServiceHost)).Add(server.tcpPort).Add(server.status);
    return true;
}

} // namespace

bool DeployAgentServerToText(const SDeployAgentServer& server, std::wstring& text)
{
    CFieldWriter writer;
    if (!AddServerFields(server, writer))
        return false;
    text = writer.Text();
    return true;
}

bool DeployAgentServerExToText(const SDeployAgentServerEx& server, std::wstring& text)
{
    CFieldWriter writer;
    if (!AddServerFields(server, writer))
        return false;
    text = writer.Add(server.forced).Text();
    return true;
}

bool DeployAgentServersToText(const std::vector<SDeployAgentServer>& servers, std::wstring& text)
{
    if (servers.empty())
        return false;
    std::wstring result;
    for (const SDeployAgentServer& server : servers) {
        std::wstring entry;
        if (!DeployAgentServerToText(server, entry))
            return false;
        if (!result.empty())
            result += kListChar;
        result += entry;
    }
    text = std::move(result);
    return true;
}

void CFieldWriter::Separate()
{
    if (!m_empty)
        m_text += kFieldChar;
    m_empty = false;
}

CFieldWriter& CFieldWriter::Add(std::uint64_t value)
{
    Separate();
    m_text += std::to_wstring(value);
    return *this;
}

CFieldWriter& CFieldWriter::Add(std::int64_t value)
{
    Separate();
    m_text += std::to_wstring(value);
    return *this;
}

CFieldWriter& CFieldWriter::Add(bool value)
{
    Separate();
    m_text += value ? L'1' : L'0';
    return *this;
}

CFieldWriter& CFieldWriter::Add(const CUUID& value)
{
    Separate();
    m_text += kez::utils::ToWide(value.ToString(CUUID::uuidFmt));
    return *this;
}

CFieldWriter& CFieldWriter::Add(const DBVERSION& value)
{
    Separate();
    m_text += EncodeField(CFieldWriter()
                              .Add(value.GetMajor())
                              .Add(value.GetMinor())
                              .Add(value.GetRevision())
                              .Add(value.GetBuild())
                              .Text());
    return *this;
}

CFieldWriter& CFieldWriter::Add(const std::wstring& value)
{
    Separate();
    m_text += EncodeField(value);
    return *this;
}

CFieldWriter& CFieldWriter::AddRaw(const std::wstring& text)
{
    Separate();
    m_text += text;
    return *this;
}

std::wstring JoinList(const std::vector<std::wstring>& items)
{
    if (items.empty())
        return L"0";
    std::wstring result = items[0];
    for (std::size_t i = 1; i < items.size(); ++i)
        result += kListChar + items[i];
    return result;
}

std::wstring MakeLine(std::uint32_t code, const std::wstring& parameters)
{
    std::wstring line = std::to_wstring(code);
    if (!parameters.empty())
        line += kCommandSeparator + parameters;
    return line;
}

} // namespace kez::deploy
