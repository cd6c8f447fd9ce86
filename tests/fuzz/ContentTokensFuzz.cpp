// The Advanced page reads a file's token units into tree nodes; the units come from a server
// or an archive that may be damaged. Every byte sequence must read into nodes within the
// reading's bounds, each under an earlier node, without a crash or a read past the unit.
#include "base/abstractdata/PropPageContentReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Read(const std::vector<std::uint8_t>& bytes, bool sizeKnown)
{
    using namespace kez::propcontent;
    SReadLimits limits;
    limits.maxNesting = 64;
    limits.maxNodes = 2000;
    CTokenBytesSource source(bytes, sizeKnown);
    STokenUnitReading reading;
    std::uint64_t last = 0;
    if (!ReadTokenUnit(
            source, reading,
            [&](std::uint64_t position) {
                Check(position >= last && position <= bytes.size());
                last = position;
            },
            limits))
        return;
    Check(!reading.contentText.empty());
    // The error nodes of the bounds and of the balance come on top of the bounded nodes.
    Check(reading.nodes.size() <= limits.maxNodes + 2 + reading.balance.size());
    std::vector<std::size_t> depth(reading.nodes.size(), 0);
    for (std::size_t i = 0; i < reading.nodes.size(); ++i) {
        const int parent = reading.nodes[i].parent;
        Check(parent >= -1 && parent < static_cast<int>(i));
        depth[i] = parent < 0 ? 0 : depth[static_cast<std::size_t>(parent)] + 1;
        // Below the open elements lie a data line or a binary's two lines.
        Check(depth[i] <= limits.maxNesting + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    Read(bytes, true);
    Read(bytes, false);
    kez::propcontent::TokenDataLine(data, size < 600 ? size : 600);
    return 0;
}
