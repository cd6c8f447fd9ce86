// A task's command comes from the server's scheduler table: every text must read cleanly into
// a command, and the values read must write and read back the same.
#include "base/utilities/VStartShutdownTaskCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NVCommands::CVStartShutdownTaskCommand command(std::string(reinterpret_cast<const char*>(data), size));
    NVCommands::CVStartShutdownTaskCommand copy;
    copy.StoreValues(command.GetValue(), command.GetMessage(), command.GetMessageStart(), command.GetMessageInterval(),
                     command.GetMessageAtLeast());
    const NVCommands::CVStartShutdownTaskCommand reread(copy.GetXML());
    // Control characters other than tab, line feed and carriage return cannot be written in XML 1.0.
    bool writable = true;
    for (wchar_t ch : command.GetMessage())
        writable = writable && (ch >= 0x20 || ch == L'\t' || ch == L'\n' || ch == L'\r');
    if (reread.GetValue() != command.GetValue() || reread.GetMessageStart() != command.GetMessageStart() ||
        reread.GetMessageInterval() != command.GetMessageInterval() ||
        reread.GetMessageAtLeast() != command.GetMessageAtLeast() ||
        (writable && reread.GetMessage() != command.GetMessage()))
        std::abort();
    return 0;
}
