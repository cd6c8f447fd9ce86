#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"

#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {
using Commands = CKezDbTerminalCommands;

using Field = std::pair<const char*, std::string>;

std::string FlagText(bool up)
{
    return up ? "1" : "0";
}

std::string Part(std::initializer_list<Field> fields)
{
    std::string part;
    for (const Field& field : fields) {
        if (!part.empty())
            part.push_back('\t');
        part.append(field.first).push_back('=');
        part.append(CKezDbTerminalCommandBuilder::EscapeValue(field.second));
    }
    return part;
}

std::string Command(std::uint32_t command, std::uint32_t from, const std::string& part)
{
    std::string text = std::to_string(command) + '\t' + std::to_string(from);
    if (!part.empty())
        text.append(1, '\t').append(part);
    return text;
}
} // namespace

std::string CKezDbTerminalCommandBuilder::BuildClientInfoPart(const SHostInfo& info)
{
    return Part({{"host", info.m_host}, {"port", std::to_string(info.m_port)}});
}

std::string CKezDbTerminalCommandBuilder::BuildCommandUDPToTerminal(const std::string& clientInfoPart,
                                                                    Commands::ECommandUDPToTerminal command,
                                                                    Commands::ECommandFrom from)
{
    if (!CKezDbTerminalCommandInterpreter::IsPart(clientInfoPart))
        return {};
    return Command(command, from, clientInfoPart);
}

std::string CKezDbTerminalCommandBuilder::BuildCommandUDPFromTerminal(const std::string& hostInfoPart,
                                                                      Commands::ECommandUDPFromTerminal command,
                                                                      Commands::ECommandFrom from)
{
    if (!CKezDbTerminalCommandInterpreter::IsPart(hostInfoPart))
        return {};
    return Command(command, from, hostInfoPart);
}

std::string CKezDbTerminalCommandBuilder::BuildCommandUDPToNamingService(const SHostInfo& console,
                                                                         Commands::ECommandFrom from)
{
    return Command(Commands::eCommandUDPToNamingServiceSearch, from, BuildClientInfoPart(console));
}

std::string CKezDbTerminalCommandBuilder::BuildCommandUDPFromNamingService(const SHostInfo& namingService)
{
    return Command(Commands::eCommandUDPFromNamingServiceAnnounce, Commands::eCommandFromNamingService,
                   BuildClientInfoPart(namingService));
}

std::string CKezDbTerminalCommandBuilder::BuildCommandToTerminal(Commands::ECommandToTerminal command,
                                                                 Commands::ECommandFrom from)
{
    return Command(command, from, {});
}

std::string CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(const SMainInfos& infos, Commands::ECommandFrom from)
{
    return Command(Commands::eCommandFromTerminalMainInfos, from,
                   Part({{"ns.host", infos.m_namingServiceHost},
                         {"ns.port", std::to_string(infos.m_namingServicePort)},
                         {"ns.up", FlagText(infos.m_namingServiceUp)},
                         {"server.host", infos.m_serverHost},
                         {"server.port", std::to_string(infos.m_serverPort)},
                         {"server.up", FlagText(infos.m_serverUp)},
                         {"server.name", infos.m_serverName}}));
}

std::string CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::ECommandFromTerminal command,
                                                                   const SServerMainInfo& info,
                                                                   Commands::ECommandFrom from)
{
    if (!Commands::IsServerReport(command))
        return {};
    return Command(command, from,
                   Part({{"host", info.m_host},
                         {"port", std::to_string(info.m_port)},
                         {"up", FlagText(info.m_up)},
                         {"name", info.m_name}}));
}

std::string CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::ECommandFromTerminal command,
                                                                   const SNamingServiceMainInfo& info,
                                                                   Commands::ECommandFrom from)
{
    if (!Commands::IsNamingServiceReport(command))
        return {};
    return Command(command, from,
                   Part({{"host", info.m_host}, {"port", std::to_string(info.m_port)}, {"up", FlagText(info.m_up)}}));
}

std::string CKezDbTerminalCommandBuilder::EscapeValue(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\':
            text.append("\\\\");
            break;
        case '\t':
            text.append("\\t");
            break;
        case '\n':
            text.append("\\n");
            break;
        case '\r':
            text.append("\\r");
            break;
        case '=':
            text.append("\\=");
            break;
        case '\0':
            text.append("\\0");
            break;
        default:
            text.push_back(c);
        }
    }
    return text;
}
