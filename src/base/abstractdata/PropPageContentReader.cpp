#include "base/abstractdata/PropPageContentReader.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace kez::propcontent {

namespace {

constexpr std::uint32_t kLastOpening = TOK::tokMaxOpening;
constexpr std::uint32_t kEndOfSentinel = TOK::tokEndNone;

std::wstring TokenName(std::uint32_t token)
{
    return kez::utils::Utf8ToWide(TOK::tokenToName(token));
}

std::wstring ChecksumText(const CCRC64& checksum)
{
    std::wstring text;
    return KezAD::ADValueTraits<CCRC64>::GetText(text, checksum);
}

// One reading's stack, counters and nodes.
class CUnitReading
{
public:
    CUnitReading(ITokenSource& source, STokenUnitReading& out, const ProgressCallback& progress,
                 const SReadLimits& limits)
        : m_source(source), m_out(out), m_progress(progress), m_limits(limits)
    {
    }

    // False only when the first token is 0.
    bool InsertTokens(std::uint32_t first)
    {
        if (first == TOK::tokNone)
            return false;
        m_stack.push_back({-1, TOK::tokNone, -1});
        const std::uint32_t last = TOK::closingOf(first);
        std::uint32_t current = first;
        try {
            for (;;) {
                if (m_source.IsEndOfUnit() && current != last)
                    break;
                if (m_progress)
                    m_progress(m_source.GetProgressPosition());
                // A token adds at most three nodes.
                if (m_out.nodes.size() + 3 >= m_limits.maxNodes) {
                    AddNode(-1, L"ERROR: TOO MANY NODES", true);
                    break;
                }
                if (current > kLastOpening) {
                    PopToken(current);
                } else {
                    // The depth in the tree, not the stack's size: a closing in the middle
                    // leaves the stack shorter than the branch that stays open.
                    const int depth = m_stack.empty() ? 0 : m_stack.back().depth + 1;
                    if (static_cast<std::size_t>(depth) + 1 >= m_limits.maxNesting) {
                        AddNode(-1, L"ERROR: NESTING TOO DEEP", true);
                        break;
                    }
                    const int parent = m_stack.empty() ? -1 : m_stack.back().node;
                    const int node = AddNode(parent, TokenName(current));
                    Expand(parent);
                    if (current != TOK::tokBinary) {
                        InsertTokenData(node);
                        PushToken(node, current, depth);
                    } else {
                        PushToken(node, current, depth);
                        InsertBinaryData(node);
                        Expand(node);
                        PopToken(TOK::tokEndBinary);
                    }
                }
                if (current == last)
                    break;
                current = m_source.ReadNextToken() & 0xFFFF;
            }
        } catch (const std::exception&) {
            // A stream that cannot be read further keeps what was read.
        }
        return true;
    }

private:
    struct SEntry
    {
        int node = -1;
        std::uint32_t token = 0;
        int depth = 0;
    };

    int AddNode(int parent, std::wstring text, bool red = false)
    {
        m_out.nodes.push_back({parent, std::move(text), false, red});
        return static_cast<int>(m_out.nodes.size()) - 1;
    }

    void Expand(int node)
    {
        if (node >= 0)
            m_out.nodes[static_cast<std::size_t>(node)].expanded = true;
    }

    void PushToken(int node, std::uint32_t token, int depth)
    {
        m_stack.push_back({node, token, depth});
        if (token != TOK::tokNone) {
            ++m_out.tokenCount;
            ++m_out.balance[static_cast<int>(token)];
        }
        Expand(node);
    }

    void PopToken(std::uint32_t closing)
    {
        if (m_stack.empty())
            return;
        const std::uint32_t opening = TOK::openingOf(closing);
        if (closing != kEndOfSentinel)
            --m_out.balance[static_cast<int>(opening)];
        // Only the matched entry goes: what was opened after it stays open, so later tokens
        // keep nesting under it.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (it->token == opening) {
                m_stack.erase(std::next(it).base());
                break;
            }
        }
    }

    void InsertTokenData(int node)
    {
        std::uint8_t data[SReadLimits::kMaxTokenData];
        std::size_t size = 0;
        try {
            while (size < sizeof data && m_source.PeekNextToken() == 0 && !m_source.IsEndOfUnit()) {
                if (m_source.Read(data + size, 1) != 1)
                    break;
                ++size;
            }
        } catch (const std::exception&) {
            // The bytes read so far are shown.
        }
        if (size == 0)
            return;
        AddNode(node, TokenDataLine(data, size));
        Expand(node);
    }

    // Read in pieces into one fixed buffer: the size comes from the stream and is not
    // trusted for an allocation.
    void InsertBinaryData(int node)
    {
        const std::uint32_t size = m_source.GetBinarySize();
        AddNode(node, L"SIZE: " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(size)));
        try {
            std::uint8_t piece[SReadLimits::kBinaryPiece];
            CCRC64 checksum(0, 0);
            std::uint64_t left = size;
            while (left > 0) {
                const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, sizeof piece));
                const std::uint32_t got = std::min(m_source.Read(piece, wanted), wanted);
                if (got == 0)
                    break;
                checksum.calc(piece, got);
                left -= got;
            }
            if (left != 0)
                checksum = CCRC64(0, 0);
            AddNode(node, L"CHECKSUM: " + ChecksumText(checksum));
        } catch (const std::exception&) {
            AddNode(node, L"ERROR: READ FAILED!", true);
        }
    }

    ITokenSource& m_source;
    STokenUnitReading& m_out;
    const ProgressCallback& m_progress;
    const SReadLimits& m_limits;
    std::vector<SEntry> m_stack;
};

std::uint64_t LittleEndian(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | data[i];
    return value;
}

} // namespace

CTokenBytesSource::CTokenBytesSource(std::vector<std::uint8_t> bytes, bool sizeKnown) : m_bytes(std::move(bytes))
{
    m_reader.Reset(
        [this](void* buffer, std::size_t size) {
            const std::size_t n = std::min(size, m_bytes.size() - m_position);
            if (n != 0)
                std::memcpy(buffer, m_bytes.data() + m_position, n);
            m_position += n;
            return n;
        },
        sizeKnown ? m_bytes.size() : TOK::CTokenReader::kUnknownSize);
}

bool CTokenBytesSource::IsEndOfUnit()
{
    try {
        return m_reader.IsEnd();
    } catch (const std::exception&) {
        return true;
    }
}

std::uint32_t CTokenBytesSource::Read(void* buffer, std::uint32_t count)
{
    return static_cast<std::uint32_t>(m_reader.Read(buffer, count));
}

std::uint32_t CFileTokenSource::ReadNextToken()
{
    return m_file.ReadNextTokenEx();
}

std::uint32_t CFileTokenSource::PeekNextToken()
{
    return m_file.GetNextToken();
}

bool CFileTokenSource::IsEndOfUnit()
{
    return m_file.IsEOU();
}

std::uint32_t CFileTokenSource::Read(void* buffer, std::uint32_t count)
{
    return m_file.Read(buffer, count);
}

std::uint32_t CFileTokenSource::GetBinarySize()
{
    return m_file.GetBinarySize();
}

std::uint64_t CFileTokenSource::GetProgressPosition()
{
    FileState state;
    return static_cast<std::uint64_t>(m_file.GetFileStatus(state)) * FileState::kBlockSize;
}

bool ReadTokenUnit(ITokenSource& source, STokenUnitReading& reading, const ProgressCallback& progress,
                   const SReadLimits& limits)
{
    reading = STokenUnitReading{};
    std::uint32_t first = 0;
    try {
        first = source.ReadNextToken() & 0xFFFF;
    } catch (const std::exception&) {
        return false;
    }
    CUnitReading unit(source, reading, progress, limits);
    if (unit.InsertTokens(first)) {
        if (reading.tokenCount == 0)
            reading.contentText = L"CONTENT";
        else
            reading.contentText = L"CONTENT (" + std::to_wstring(reading.tokenCount) +
                                  (reading.tokenCount == 1 ? L" token)" : L" tokens)");
    } else {
        reading.contentText = L"(EMPTY)";
    }
    const bool unbalanced =
        std::any_of(reading.balance.begin(), reading.balance.end(), [](const auto& entry) { return entry.second; });
    if (unbalanced) {
        reading.nodes.push_back({-1, L"ERROR: UNBALANCED TOKENS", true, false});
        const int error = static_cast<int>(reading.nodes.size()) - 1;
        for (const auto& [token, balance] : reading.balance)
            if (balance != 0)
                reading.nodes.push_back(
                    {error, TokenName(static_cast<std::uint32_t>(token)) + L"  (" + std::to_wstring(balance) + L")"});
    }
    return true;
}

std::wstring TokenDataLine(const std::uint8_t* data, std::size_t size)
{
    std::string line;
    char pair[8];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, i != 0 && i % 4 == 0 ? "| %02X " : "%02X ", data[i]);
        line += pair;
    }
    if (size >= 4) {
        const auto length = static_cast<std::size_t>(LittleEndian(data, 2));
        const std::size_t probe = std::min(size, SReadLimits::kTextProbeBytes);
        const auto* begin = reinterpret_cast<const char*>(data + 2);
        const std::size_t text = ::strnlen(begin, probe - 2);
        if (length >= 1 && length <= SReadLimits::kTextProbeBytes && text == length)
            return kez::utils::Utf8ToWide(line + "  (" + std::string(begin, text) + ")");
    }
    std::wstring wide = kez::utils::Utf8ToWide(line);
    if (size == 2 || size == 4 || size == 8)
        wide += L"  (" + KezUtilities::FormatNumber(LittleEndian(data, size)) + L")";
    return wide;
}

std::wstring ChangeFlagNames(std::uint32_t changes, const std::wstring& separator)
{
    using T = CVHistoryBaseTypes;
    static const struct
    {
        std::uint32_t flag;
        const wchar_t* name;
    } kNames[] = {
        {T::eChangeState, L"State"},     {T::eChangeName, L"Name"},         {T::eChangeLinkName, L"LinkName"},
        {T::eChangeDate, L"Date"},       {T::eChangeRights, L"Rights"},     {T::eChangeReference, L"Reference"},
        {T::eChangeData, L"Data"},       {T::eChangeFileLink, L"FileLink"}, {T::eChangeKeyword, L"Keyword"},
        {T::eChangeCreated, L"Created"}, {T::eChangeCopied, L"Copied"},     {T::eChangeImported, L"Imported"},
    };
    const bool external = (changes & T::eChangeExternalCopy) == T::eChangeExternalCopy;
    std::wstring names;
    const auto add = [&](const wchar_t* name) {
        if (!names.empty())
            names += separator;
        names += name;
    };
    for (const auto& entry : kNames) {
        if ((changes & entry.flag) == 0 || (external && (entry.flag & T::eChangeExternalCopy) != 0))
            continue;
        add(entry.name);
    }
    if (external)
        add(L"ExternalCopy");
    return names;
}

std::vector<SContentNode> VersionAndHistoryNodes(const CVersionTag& tag, const std::vector<CVHistoryEntry>& history)
{
    using kez::utils::Utf8ToWide;
    const auto text = [](const char* value) { return value ? Utf8ToWide(value) : std::wstring(); };
    const auto version = [](const DBVERSION& value) { return Utf8ToWide(value.ToString(true)); };

    std::vector<SContentNode> nodes;
    nodes.push_back({-1, L"VERSION", true});
    nodes.push_back({0, L"CLIENT: KezDbI " + version(tag.GetDbiVersion())});
    nodes.push_back({0, L"APP: " + text(tag.GetAppName()) + L" " + version(tag.GetAppVersion())});
    nodes.push_back({0, L"SYS: " + text(tag.GetSysName()) + L" " + version(tag.GetSysVersion())});
    if (tag.GetExtra() && *tag.GetExtra())
        nodes.push_back({0, L"EXTRA: " + text(tag.GetExtra())});
    if (history.empty())
        return nodes;

    nodes.push_back({-1, L"HISTORY", true});
    const int historyNode = static_cast<int>(nodes.size()) - 1;
    for (const CVHistoryEntry& entry : history) {
        if (entry.GetChanges() == 0)
            continue;
        std::wstring line;
        KezAD::ADValueTraits<CTimeVQZA>::GetText(line, CTimeVQZA(entry.GetTime()));
        if (const std::wstring names = ChangeFlagNames(entry.GetChanges(), L" | "); !names.empty())
            line += L"  CHANGES: " + names;
        nodes.push_back({historyNode, std::move(line), true});
        const int entryNode = static_cast<int>(nodes.size()) - 1;
        if (entry.GetUserId() != 0)
            nodes.push_back({entryNode, L"UserID: " + std::to_wstring(entry.GetUserId())});
        if (entry.GetSN()[0] != 0) {
            wchar_t serial[40];
            std::swprintf(serial, 40, L"SERIAL: 0x%08X : %08X", entry.GetSN()[0], entry.GetSN()[1]);
            nodes.push_back({entryNode, serial});
        }
        if (entry.HasExtraInfo())
            nodes.push_back({entryNode, L"EXTRA: " + Utf8ToWide(entry.GetExtraInfo())});
    }
    return nodes;
}

std::wstring UnitText(std::uint32_t index, int fragments, std::uint64_t size)
{
    std::wstring sizeText;
    ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(sizeText, static_cast<unsigned long>(size));
    return L"Unit " + std::to_wstring(index + 1) + L": " + std::to_wstring(fragments) + L" fragment" +
           (fragments == 1 ? L" with a" : L"s with a total") + L" size of " + sizeText + L" (" +
           KezUtilities::FormatNumber(size) + L" bytes)";
}

std::wstring VersionTagText(const CVersionTag& tag)
{
    using kez::utils::Utf8ToWide;
    const auto name = [](const char* value, const wchar_t* missing) {
        return value ? Utf8ToWide(value) : std::wstring(missing);
    };
    const auto version = [](const DBVERSION& value) { return Utf8ToWide(value.ToString(true)); };
    return name(tag.GetAppName(), L"APP") + L"=" + version(tag.GetAppVersion()) + L", DBI=" +
           version(tag.GetDbiVersion()) + L", " + name(tag.GetSysName(), L"OS") + L"=" + version(tag.GetSysVersion());
}

} // namespace kez::propcontent
