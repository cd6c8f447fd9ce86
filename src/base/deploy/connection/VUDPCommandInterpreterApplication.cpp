#include "base/deploy/connection/VUDPCommandInterpreterApplication.h"

#include "base/utilities/TextConversion.h"

CVUDPCommandInterpreterApplication::~CVUDPCommandInterpreterApplication() = default;

const SInitializeInfo* CVUDPCommandInterpreterApplication::GetInitializeInfo() const
{
    return m_result == eUDPInitializeInfo ? GetValue<SInitializeInfo>(0) : nullptr;
}

void CVUDPCommandInterpreterApplication::ParseParameters(const std::wstring& parameters)
{
    if (m_result != eUDPInitializeInfo) {
        kez::deploy::DeleteParsedValues(m_values, m_kinds);
        m_result = 0;
        return;
    }
    ReadParameters(parameters, {eParamInitializeInfo});
}

std::wstring CVUDPCommandInterpreterApplication::ConvertText(const std::string& text)
{
    return kez::utils::Utf8ToWide(text);
}
