// A token unit's bytes come from a server or an archive that may be damaged: every byte sequence
// must read as tokens and data or throw TOK::CTokenStreamError, never crash or read past the
// unit. What reads without error and nests is written again and reads back the same.
#include "base/platform/kezdbi/FileToken.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// One token with the data bytes read after it (a binary token's data for BINARY).
struct SEvent
{
    std::uint32_t token = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const SEvent& other) const = default;
};

// False when the stream is malformed.
bool Walk(const std::vector<std::uint8_t>& bytes, bool sizeKnown, std::vector<SEvent>& events)
{
    std::size_t position = 0;
    TOK::CTokenReader reader(
        [&](void* buffer, std::size_t wanted) {
            // Small pieces, so that items span them.
            const std::size_t n = std::min({wanted, bytes.size() - position, std::size_t(5)});
            if (n != 0)
                std::memcpy(buffer, bytes.data() + position, n);
            position += n;
            return n;
        },
        sizeKnown ? bytes.size() : TOK::CTokenReader::kUnknownSize);
    try {
        while (!reader.IsEnd()) {
            SEvent event;
            event.token = reader.ReadNextToken();
            Check(reader.GetPosition() <= bytes.size());
            if (event.token == TOK::tokNone)
                break;
            std::uint8_t buffer[7];
            if (event.token == TOK::tokBinary) {
                // In pieces: without the unit's size a binary size is not checked before its data.
                for (std::uint32_t left = reader.GetBinarySize(); left > 0;) {
                    const std::size_t n = reader.Read(buffer, std::min<std::size_t>(left, sizeof buffer));
                    Check(n > 0);
                    event.data.insert(event.data.end(), buffer, buffer + n);
                    left -= static_cast<std::uint32_t>(n);
                }
            }
            for (std::size_t n; (n = reader.Read(buffer, sizeof buffer)) != 0;)
                event.data.insert(event.data.end(), buffer, buffer + n);
            events.push_back(std::move(event));
        }
    } catch (const TOK::CTokenStreamError&) {
        return false;
    }
    Check(reader.GetPosition() == bytes.size());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<SEvent> events;
    const bool wellFormed = Walk(bytes, false, events);
    std::vector<SEvent> again;
    Check(Walk(bytes, true, again) == wellFormed);
    if (!wellFormed)
        return 0;
    // Data after a binary token belongs to the element around it; events that do not nest
    // cannot be written.
    TOK::CTokenWriter writer;
    try {
        for (const SEvent& event : events) {
            if (event.token == TOK::tokBinary) {
                writer.Binary(event.data.data(), event.data.size());
                continue;
            }
            if (TOK::isOpening(event.token))
                writer.Open(event.token);
            else
                writer.Close(TOK::openingOf(event.token));
            if (!event.data.empty())
                writer.Data(event.data.data(), event.data.size());
        }
        if (!writer.IsBalanced())
            return 0;
    } catch (const std::logic_error&) {
        return 0;
    }
    std::vector<SEvent> written;
    Check(Walk(writer.Bytes(), true, written));
    Check(written == events);
    return 0;
}
