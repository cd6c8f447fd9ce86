// The History page and the Advanced page show a file's history entries as the server keeps
// them: the extra text is outside input. Every text must split into its columns, and every
// entry must give its nodes, without a crash.
#include "base/abstractdata/PropPageContentReader.h"
#include "base/abstractdata/PropPageHistoryTexts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t numbers[4] = {};
    const std::size_t head = size < sizeof numbers ? size : sizeof numbers;
    std::memcpy(numbers, data, head);
    const std::string extra(reinterpret_cast<const char*>(data) + head, size - head);

    const kez::prophistory::SExtraColumns columns = kez::prophistory::ParseExtra(extra);
    if (columns.module.size() > extra.size() * 2 + 1 || columns.source.size() > extra.size() * 2 + 1)
        std::abort();
    kez::prophistory::ChangesText(numbers[0]);
    kez::prophistory::SerialText({numbers[1], numbers[2]});
    const std::vector<CVHistoryEntry> history{
        {static_cast<__int64>(numbers[3]), {numbers[1], numbers[2]}, numbers[3], numbers[0], extra}};
    const CVersionTag tag(extra, DBVERSION(extra), DBVERSION(), std::nullopt, DBVERSION(), extra);
    if (kez::propcontent::VersionAndHistoryNodes(tag, history).empty())
        std::abort();
    return 0;
}
