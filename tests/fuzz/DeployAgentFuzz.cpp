// Lines come from deploy agents on the network: every line must read, as every parameter kind and
// record, without a crash, and a read that fails must leave no values behind. A line whose code is
// a kind number (1 to 47) is also interpreted with that kind. Strings written by the field
// writer must read back unchanged.
#include "base/deploy/protocol/DeployAgentCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kez::deploy;

namespace {

enum EFuzzCodes
{
};

class CKindInterpreter : public CVCommandInterpreterBase<EFuzzCodes, std::string>
{
protected:
    void ParseParameters(const std::wstring& parameters) override
    {
        if (m_result < eParamFirst || m_result > eParamLast) {
            m_result = 0;
            return;
        }
        ReadParameters(parameters, {static_cast<EDeployAgentParameterKind>(m_result)});
    }
    std::wstring ConvertText(const std::string& text) override { return kez::deploy::ConvertText(text); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    CKindInterpreter interpreter;
    const std::uint32_t result = interpreter.Interpret(line);
    if ((result <= 1 && !interpreter.GetValues().empty()) || (result > 1 && interpreter.GetValues().size() != 1))
        std::abort();

    std::wstring code;
    std::wstring parameters;
    SplitCommand(ConvertText(line), code, parameters);
    for (int kind = 0; kind <= eParamLast + 1; ++kind) {
        const auto k = static_cast<EDeployAgentParameterKind>(kind);
        CParsedValues values;
        ParseFields(parameters, {k}, values);
        values.clear();
        ParseFields(parameters, {k, k, eParamString}, values, 2);
        if (values.size() > 3)
            std::abort();
    }
    CFieldItems items;
    SplitFields(parameters, false, items);
    SplitList(parameters, items);

    // A text without backslashes survives the writer and the reader.
    const std::wstring encoded = CFieldWriter().Add(parameters).Text();
    if (parameters.find(L'\\') == std::wstring::npos && encoded.size() <= kMaxLineLength) {
        CParsedValues values;
        if (!ParseFields(encoded, {eParamString}, values) || *GetParsedValue<std::wstring>(values, 0) != parameters)
            std::abort();
    }
    return 0;
}
