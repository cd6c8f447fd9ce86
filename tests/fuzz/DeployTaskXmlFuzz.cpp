// A deploy-task command is read from a task's Command column, outside input. Every text must read
// without a crash; a command read must write a text that reads back as the same command and
// writes the same text again.
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/utilities/TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring text = kez::utils::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    CVXMLDeployTaskCommandIO io(text);
    if (io.GetCommand().IsValid() != CVXMLDeployTaskCommandIO::IsDeployTaskCommand(text))
        std::abort();
    if (!io.GetCommand().IsValid())
        return 0;

    // The first write may normalise what the text cannot carry; after it the form is stable.
    io.Write();
    const CVXMLDeployTaskCommandIO first(io.GetText());
    if (!first.GetCommand().IsValid() || first.GetCommand().GetVersion() != 1)
        std::abort();
    CVXMLDeployTaskCommandIO second(first.GetText());
    second.Write();
    const CVXMLDeployTaskCommandIO third(second.GetText());
    if (!(third.GetCommand() == first.GetCommand()))
        std::abort();
    CVXMLDeployTaskCommandIO again(L"", third.GetCommand());
    again.Write();
    if (again.GetText() != second.GetText())
        std::abort();
    return 0;
}
