// A task's command comes from the server's scheduler table: every text must read cleanly into
// each kind of command and into the reader, and the values read must write and read back the same.
#include "base/utilities/VCleanupTaskCommands.h"
#include "base/utilities/VEmailerTaskCommand.h"
#include "base/utilities/VJournalBackupTaskCommand.h"
#include "base/utilities/VStartShutdownTaskCommand.h"
#include "base/utilities/VTaskCommandReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace NVCommands;

// Aborts instead of using assert, so a broken rule also stops a build with NDEBUG set, and
// libFuzzer records the input that caused it.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whether a text survives the XML text unchanged: line ends are normalised and control
// characters are not XML 1.0 text; a text of blanks only is dropped by the parser.
bool Writable(const std::wstring& text)
{
    // Starts true, so an empty text leaves the loop still counted as blank; the return below
    // exempts it.
    bool blank = true;
    for (wchar_t ch : text) {
        // A carriage return falls under the first test, so "a\r\nb" is not writable, while "a\nb"
        // is. Surrogate values and anything above 0x10FFFF are no XML characters either.
        if ((ch < 0x20 && ch != L'\t' && ch != L'\n') || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
            return false;
        blank = blank && (ch == L' ' || ch == L'\t' || ch == L'\n');
    }
    // Empty text must come back empty, " \t" is not held to anything, and " a" must keep its
    // leading blank.
    return text.empty() || !blank;
}

// The arguments are not interchangeable: only the first is tested for being writable, so it must
// be the value that went into the XML. For a text that is not writable, any result is accepted.
bool SameText(const std::wstring& written, const std::wstring& read)
{
    return !Writable(written) || written == read;
}

// Info is read as atoi reads it: only values up to INT32_MAX read back as written.
bool SameInfo(std::uint32_t written, std::uint32_t read)
{
    // 2147483647 must come back exactly; for 2147483648 any value read is accepted.
    return written > INT32_MAX || written == read;
}

// A copy of the command read, written by a default command and read back.
template <typename Command, typename Copy, typename Same> void RoundTrip(const std::string& text, Copy copy, Same same)
{
    const Command read(text);
    // Starts from defaults, so it holds only what the setters put in, not the raw input text.
    Command written;
    written.SetInfo(read.GetInfo());
    // The two callbacks must cover the same values. One compared but not copied stays at its
    // default and aborts as soon as the input holds another value; one copied but not compared
    // goes unchecked.
    copy(read, written);
    const Command reread(written.GetXML());
    // Info is copied and compared here for every kind of command, so the callbacks leave it out.
    Check(SameInfo(read.GetInfo(), reread.GetInfo()));
    Check(same(read, reread));
    // The text of the command read, with its values stored, reads without failing.
    Command again(read);
    // No values are compared at this step; it fails only if building the text or reading it does.
    const Command fromOwnText(again.GetXML());
    (void)fromOwnText;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built from pointer and length, since the input has no terminator and may hold zero bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);

    CVTaskCommandReader reader(text);
    const std::int32_t kind = reader.GetKind();
    // The kind is either the unknown marker or an index below kKindCount; any other number aborts.
    Check(kind == CVTaskCommandBase::kUnknownKind || (kind >= 0 && kind < CVTaskCommandBase::kKindCount));
    // All the getters are called whatever kind was found, so each also meets texts meant for
    // another command. Their results are dropped.
    reader.GetEmailerTaskCommand();
    reader.GetJournalBackupTaskCommand();
    reader.GetStartShutdownTaskCommand();
    reader.GetCleanupExpiredTaskCommand();
    reader.GetCleanupTavikDataelementsTaskCommand();
    reader.GetCleanupTavikChangelogTaskCommand();

    // The same text goes through every command type below, regardless of the kind the reader
    // reported.
    RoundTrip<CVStartShutdownTaskCommand>(
        text,
        [](const CVStartShutdownTaskCommand& from, CVStartShutdownTaskCommand& to) {
            to.SetMessage(from.GetMessage());
            to.SetMessageStart(from.GetMessageStart());
            to.SetMessageInterval(from.GetMessageInterval());
            to.SetMessageAtLeast(from.GetMessageAtLeast());
        },
        [](const CVStartShutdownTaskCommand& a, const CVStartShutdownTaskCommand& b) {
            return SameText(a.GetMessage(), b.GetMessage()) && a.GetMessageStart() == b.GetMessageStart() &&
                   a.GetMessageInterval() == b.GetMessageInterval() && a.GetMessageAtLeast() == b.GetMessageAtLeast();
        });
    // Nothing is copied or compared by the callbacks, so Info is the one value checked for this
    // command.
    RoundTrip<CVCleanupExpiredTaskCommand>(
        text, [](const CVCleanupExpiredTaskCommand&, CVCleanupExpiredTaskCommand&) {},
        [](const CVCleanupExpiredTaskCommand&, const CVCleanupExpiredTaskCommand&) { return true; });
    RoundTrip<CVCleanupTavikDataelementsTaskCommand>(
        text,
        [](const CVCleanupTavikDataelementsTaskCommand& from, CVCleanupTavikDataelementsTaskCommand& to) {
            to.SetExpirationInterval(from.GetExpirationInterval());
            to.SetCleanupLibraryElements(from.GetCleanupLibraryElements());
            to.SetIntegrityCleanup(from.GetIntegrityCleanup());
        },
        [](const CVCleanupTavikDataelementsTaskCommand& a, const CVCleanupTavikDataelementsTaskCommand& b) {
            return a.GetExpirationInterval() == b.GetExpirationInterval() &&
                   a.GetCleanupLibraryElements() == b.GetCleanupLibraryElements() &&
                   a.GetIntegrityCleanup() == b.GetIntegrityCleanup();
        });
    RoundTrip<CVCleanupTavikChangelogTaskCommand>(
        text,
        [](const CVCleanupTavikChangelogTaskCommand& from, CVCleanupTavikChangelogTaskCommand& to) {
            to.SetExpirationInterval(from.GetExpirationInterval());
        },
        [](const CVCleanupTavikChangelogTaskCommand& a, const CVCleanupTavikChangelogTaskCommand& b) {
            return a.GetExpirationInterval() == b.GetExpirationInterval();
        });
    RoundTrip<CVEmailerTaskCommand>(
        text,
        [](const CVEmailerTaskCommand& from, CVEmailerTaskCommand& to) {
            to.SetFrom(from.GetFrom());
            to.SetTo(from.GetTo());
            to.SetHeader(from.GetHeader());
            to.SetBody(from.GetBody());
            to.SetAlertLevel(from.GetAlertLevel());
            to.SetApplicationID(from.GetApplicationID());
            to.SetStartDate(from.GetStartDate());
            to.SetEndDate(from.GetEndDate());
        },
        [](const CVEmailerTaskCommand& a, const CVEmailerTaskCommand& b) {
            // The four texts go through SameText, with the first reading on the left as it
            // requires; the other values must match exactly.
            return SameText(a.GetFrom(), b.GetFrom()) && SameText(a.GetTo(), b.GetTo()) &&
                   SameText(a.GetHeader(), b.GetHeader()) && SameText(a.GetBody(), b.GetBody()) &&
                   a.GetAlertLevel() == b.GetAlertLevel() && a.GetApplicationID() == b.GetApplicationID() &&
                   a.GetStartDate() == b.GetStartDate() && a.GetEndDate() == b.GetEndDate();
        });
    RoundTrip<CVJournalBackupTaskCommand>(
        text,
        [](const CVJournalBackupTaskCommand& from, CVJournalBackupTaskCommand& to) {
            to.SetSendMail(from.GetSendMail());
            to.SetDeleteFromServer(from.GetDeleteFromServer());
            to.SetStartDate(from.GetStartDate());
            to.SetEndDate(from.GetEndDate());
            to.SetApplicationID(from.GetApplicationID());
            to.SetFileMode(from.GetFileMode());
            to.SetFileName(from.GetFileName());
        },
        [](const CVJournalBackupTaskCommand& a, const CVJournalBackupTaskCommand& b) {
            return a.GetSendMail() == b.GetSendMail() && a.GetDeleteFromServer() == b.GetDeleteFromServer() &&
                   a.GetStartDate() == b.GetStartDate() && a.GetEndDate() == b.GetEndDate() &&
                   a.GetApplicationID() == b.GetApplicationID() && a.GetFileMode() == b.GetFileMode() &&
                   SameText(a.GetFileName(), b.GetFileName());
        });
    // Zero lets libFuzzer keep the input in its corpus; failures never get here, as Check aborts
    // first.
    return 0;
}
