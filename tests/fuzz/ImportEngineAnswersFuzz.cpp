// The readers of the import engine's answers: whatever the bytes, they answer without
// crashing, hand on only what the answer really holds, and every name they hand on is one
// that may be sent again.
#include "base/import2x/ImportEngineAnswers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kez::import2x;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The connection hands on the text up to its first NUL.
    std::string answer(reinterpret_cast<const char*>(data), size);
    answer.resize(answer.find('\0') == std::string::npos ? answer.size() : answer.find('\0'));

    const SAnalysisAnswer analysis = ReadAnalysisAnswer(answer);
    if (!analysis.fault.empty() && (analysis.result != 2 || !analysis.references.empty() || !analysis.missing.empty()))
        std::abort();
    if (analysis.references.size() + analysis.missing.size() > answer.size())
        std::abort();
    for (const SAnalysisReference& reference : analysis.references) {
        if (!IsSafeEngineName(reference.name) || reference.level < 0 || reference.level > kMaxReferenceLevel ||
            !BuildImportCommand(reference.name, false, true, true))
            std::abort();
    }

    const SImportAnswer import = ReadImportAnswer(answer);
    if (import.result != import.received && import.result != 96 && import.result != 97)
        std::abort();
    if (import.text.size() > answer.size())
        std::abort();

    const std::int32_t connect = ReadConnectAnswer(answer);
    if (connect != 0 && connect != kConnectAnswerInvalid && (connect < 500 || connect > 513))
        std::abort();
    if (ReadVersionText(answer).size() > answer.size())
        std::abort();
    // The log form never keeps a credential field longer than its mask.
    const std::string redacted = RedactCommand(answer);
    if (redacted.size() > answer.size() + 3)
        std::abort();
    return 0;
}
