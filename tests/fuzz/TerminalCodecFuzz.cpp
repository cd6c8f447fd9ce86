// Texts of terminals arrive by UDP broadcast and over TCP from any machine of the network: every
// byte sequence must be refused or read, never crash. What is read must be what the builder
// writes back: the format has one text per command and one part per record.
#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
using Commands = CKezDbTerminalCommands;
using Builder = CKezDbTerminalCommandBuilder;
using Interpreter = CKezDbTerminalCommandInterpreter;

// Aborting instead of using assert keeps the check alive in builds with NDEBUG, and the abort is
// what makes the fuzzer keep the input.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Tries the same bytes as each kind of record in turn. A record that is accepted is built again
// and read back, and the second reading must equal the first. Bytes that no reader accepts pass
// without a check.
void ReadRecords(const std::string& rest)
{
    Commands::SHostInfo host;
    if (Interpreter::GetHostInfo(rest, host)) {
        Commands::SHostInfo again;
        Check(Interpreter::GetHostInfo(Builder::BuildClientInfoPart(host), again, true) && again == host);
    }

    // The round trips below share these two. In each of them GetCommandFromTerminal fills part
    // before the record reader uses it, so the order of the && operands matters.
    std::uint32_t command = 0;
    std::string part;

    Commands::SMainInfos infos;
    if (Interpreter::GetMainInfos(rest, infos)) {
        Commands::SMainInfos again;
        // Unlike the host part above, main infos travel inside a whole command: the built text is
        // first split into command number and part, and only the part goes back to the record
        // reader.
        Check(Interpreter::GetCommandFromTerminal(Builder::BuildCommandFromTerminal(infos), command, part) &&
              command == Commands::eCommandFromTerminalMainInfos && Interpreter::GetMainInfos(part, again, true) &&
              again == infos);
    }

    Commands::SServerMainInfo server;
    if (Interpreter::GetServerMainInfo(rest, server)) {
        Commands::SServerMainInfo again;
        Check(
            Interpreter::GetCommandFromTerminal(
                Builder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerState, server), command, part) &&
            Interpreter::GetServerMainInfo(part, again, true) && again == server);
    }

    Commands::SNamingServiceMainInfo namingService;
    if (Interpreter::GetNamingServiceMainInfo(rest, namingService)) {
        Commands::SNamingServiceMainInfo again;
        Check(Interpreter::GetCommandFromTerminal(
                  Builder::BuildCommandFromTerminal(Commands::eCommandFromTerminalNamingServiceState, namingService),
                  command, part) &&
              Interpreter::GetNamingServiceMainInfo(part, again, true) && again == namingService);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::uint32_t command = 0;
    std::uint32_t from = 0;
    std::string rest;
    if (Interpreter::GetCommandFromTerminal(text, command, rest, &from)) {
        // A text may arrive with its closing NUL, which the rebuilt text does not have. Just one
        // is dropped: "abc\0" is compared as "abc", while a text ending in two NULs keeps the
        // first of them.
        std::string withoutTerminator = text;
        if (!withoutTerminator.empty() && withoutTerminator.back() == '\0')
            withoutTerminator.pop_back();
        Check(Builder::BuildCommandUDPToTerminal(rest, static_cast<Commands::ECommandUDPToTerminal>(command),
                                                 static_cast<Commands::ECommandFrom>(from)) == withoutTerminator);
        ReadRecords(rest);
    }

    // The whole input is also tried as a bare record, so the record readers are reached even when
    // the bytes do not start with a valid command.
    ReadRecords(text);

    Commands::SHostInfo host;
    if (Interpreter::GetNamingServiceSearch(text, host, &from)) {
        Commands::SHostInfo again;
        Check(Interpreter::GetNamingServiceSearch(
                  Builder::BuildCommandUDPToNamingService(host, static_cast<Commands::ECommandFrom>(from)), again) &&
              again == host);
    }
    if (Interpreter::GetTerminalSearch(text, host, &from)) {
        Commands::SHostInfo again;
        // The search is built in two steps: the host becomes a client info part, which is then
        // wrapped as a search command with the sender that was read.
        Check(Interpreter::GetTerminalSearch(
                  Builder::BuildCommandUDPToTerminal(Builder::BuildClientInfoPart(host),
                                                     Commands::eCommandUDPToTerminalSearch,
                                                     static_cast<Commands::ECommandFrom>(from)),
                  again) &&
              again == host);
    }
    if (Interpreter::GetNamingServiceAnswer(text, host)) {
        Commands::SHostInfo again;
        Check(Interpreter::GetNamingServiceAnswer(Builder::BuildCommandUDPFromNamingService(host), again) &&
              again == host);
    }

    // The bytes as a stream delivers them: every text taken is what preceded its NUL, and nothing
    // is lost or kept beyond the longest text.
    std::string pending = text;
    std::string taken;
    // Offset in text of the first byte not yet taken. For "ab\0c" the first pass takes "ab", finds
    // the NUL at 2 and moves the offset to 3, where the remaining "c" has to match.
    std::size_t consumed = 0;
    for (;;) {
        const Interpreter::ETake take = Interpreter::TakeText(pending, taken);
        if (take != Interpreter::ETake::eText) {
            // Whatever ended the loop, the bytes left in pending must be exactly the unread tail
            // of the input.
            Check(text.compare(consumed, std::string::npos, pending) == 0);
            Check(take == Interpreter::ETake::eTooLong || pending.size() <= Commands::kMaxTextLength);
            // A NUL at index kMaxTextLength still closes a text of the longest permitted length,
            // so too long is right only when the first NUL lies beyond that index or there is
            // none.
            Check(take != Interpreter::ETake::eTooLong || pending.find('\0') == std::string::npos ||
                  pending.find('\0') > Commands::kMaxTextLength);
            break;
        }
        Check(taken.size() <= Commands::kMaxTextLength && taken.find('\0') == std::string::npos);
        Check(text.compare(consumed, taken.size(), taken) == 0 && text[consumed + taken.size()] == '\0');
        // The extra one is the NUL, so even an empty text moves the offset forward.
        consumed += taken.size() + 1;
    }

    std::string value;
    // Escaping has to give back the very input, so a value has a single accepted spelling; a
    // second spelling that unescaped to the same value would abort here.
    if (Interpreter::UnescapeValue(text, value))
        Check(Builder::EscapeValue(value) == text);
    return 0;
}
