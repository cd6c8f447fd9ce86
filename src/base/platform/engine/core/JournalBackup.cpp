/*
 * Turns a task's command XML into one backup run. Run parses the command, settles the target path,
 * reads the matching journal rows, prepares the folder, writes the file and then deletes those
 * rows if asked to. The row ids collected while reading are the ones deleted, so the file and the
 * deletion cover the same entries. Problems with the command, the folder or the file become an
 * error entry in the journal, while a failed statement ends the run with false. WriteCommand
 * builds the same XML shape that ReadCommand looks for.
 */
#include "base/platform/engine/core/JournalBackup.h"

#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/win/SafeFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <sys/stat.h>

namespace kez::engine {

namespace {

// ReadCommand refuses a longer text before it is parsed.
constexpr std::size_t kMaxCommandSize = 64 * 1024;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Files of one second's name tried at most, with "-1", "-2" and so on.
constexpr int kMaxNameTries = 100;
// Rows deleted per statement.
constexpr std::size_t kDeleteChunk = 500;

// As strtol of a 32-bit platform: blanks, a sign, base 16 after "0x", kept to 32 bits.
std::int64_t ReadNumber(const char* text)
{
    // The base is chosen by looking past the sign, but the conversion starts at p so that the sign
    // still counts: "-0x10" gives -16. A leading zero alone does not mean octal, so "010" is 10.
    // Text without digits, such as the empty value of a missing attribute, gives 0, and
    // "5000000000" is held at 2147483647.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* digits = p;
    if (*digits == '+' || *digits == '-')
        ++digits;
    const int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
    return std::clamp<long long>(std::strtoll(p, nullptr, base), INT32_MIN, INT32_MAX);
}

// Finds the data node of a command whose main, func and version all match. The search does not
// stop at a match, so the last matching application decides, even if it has no ApplicationData and
// so makes the result empty. ReadCommand takes an empty node as no command.
pugi::xml_node FindCommandData(const pugi::xml_document& document)
{
    pugi::xml_node data;
    for (pugi::xml_node root : document.children("NKEZXML")) {
        if (root.type() != pugi::node_element || ReadNumber(root.attribute("version").value()) != 1)
            continue;
        for (pugi::xml_node application : root.children("KEZApplication")) {
            if (std::strcmp(application.attribute("main").value(), "KezDbTerminal") == 0 &&
                std::strcmp(application.attribute("func").value(), "razJournalBackup") == 0 &&
                ReadNumber(application.attribute("version").value()) == 1)
                data = application.child("ApplicationData");
        }
    }
    return data;
}

void AppendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    // The text is stored as it is; pugixml escapes characters such as "&" and "<" when the
    // document is saved, so callers must not escape them first.
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

// Collects a saved document in memory; pugixml may hand over its output in several pieces, so
// write appends.
struct SStringWriter final : pugi::xml_writer
{
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The last component of a name that may hold folders of either kind of separator.
std::string LastComponent(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // A name made of dots only would mean the folder itself or its parent, so "logs/.." gives an
    // empty name just as "logs/" does, and TargetPath refuses both. "a/b\c.xml" gives "c.xml".
    if (last.find_first_not_of('.') == std::string::npos)
        last.clear();
    return last;
}

std::string LocalTimeStamp(std::int64_t now)
{
    const auto seconds = static_cast<std::time_t>(now);
    std::tm local{};
    // localtime_r fills a local struct instead of the shared one of localtime, so other threads
    // cannot change it meanwhile. Years count from 1900 and months from 0, hence the additions: 5
    // March 2024, 07:08:09 becomes "20240305-070809".
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The backup folder, made with kFolderMode or brought to it; a link or a file in its place is
// refused.
bool PrepareFolder(const std::filesystem::path& folder, std::string& problem)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a folder is seen as a link and refused below.
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT || ::mkdir(folder.c_str(), kFolderMode) != 0) {
            problem = "the folder cannot be made: " + std::string(std::strerror(errno));
            return false;
        }
        // Read again because the umask can narrow the mode given to mkdir; the checks below need
        // the folder's actual type and mode.
        if (::lstat(folder.c_str(), &info) != 0) {
            problem = "the folder cannot be read: " + std::string(std::strerror(errno));
            return false;
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        problem = "there is something else than a folder in its place";
        return false;
    }
    // The mask takes in the set-id and sticky bits too, so a folder of mode 02700 is also brought
    // to 0700.
    if ((info.st_mode & 07777) != kFolderMode && ::chmod(folder.c_str(), kFolderMode) != 0) {
        problem = "the folder's mode cannot be set: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

// Decides the file's path without creating anything. Run calls it before PrepareFolder, so the
// folder may not exist yet; in mode 2 the first name tried is then free.
bool TargetPath(const std::filesystem::path& folder, const JournalBackup::SCommand& command, std::int64_t now,
                std::filesystem::path& target, std::string& problem)
{
    const std::string name = LastComponent(command.fileName);
    if (name.empty()) {
        problem = "the task's command names no file";
        return false;
    }
    if (command.fileMode == 1) {
        target = folder / name;
        return true;
    }
    if (command.fileMode != 2) {
        problem = "the task's command has the unknown file mode " + std::to_string(command.fileMode);
        return false;
    }
    // The name is cut at its first ".xml" and the ending is put back after the time: "journal.xml"
    // and "journal" both become "journal20240305-070809.xml".
    const std::string base = name.substr(0, name.find(".xml")) + LocalTimeStamp(now);
    // The first try has no suffix and the later ones run from "-1" to "-99", which keeps several
    // runs within one second apart.
    for (int i = 0; i < kMaxNameTries; ++i) {
        target = folder / (base + (i == 0 ? "" : "-" + std::to_string(i)) + ".xml");
        std::error_code ec;
        // symlink_status looks at the link itself, so even a link that leads nowhere makes the
        // name count as taken.
        if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
            return true;
    }
    problem = "there are too many files of that name";
    return false;
}

bool ReadEntries(ITransaction& transaction, const EngineSql& sql, const JournalBackup::SCommand& command,
                 std::int64_t now, std::vector<CUUID>& rows, std::vector<EngineJournal::SEntry>& entries,
                 StoreError& error)
{
    const Dialect& d = sql.GetDialect();
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    // A negative bound counts back from the run: with now at 1000000, -86400 becomes 913600. The
    // sum is made in 64 bits, as now is.
    const auto bound = [now](std::int32_t value) { return value < 0 ? now + value : value; };
    std::string where = " WHERE " + q("Date") + " <= ?1";
    // An end of 0 becomes now, so there is always an upper bound and entries dated after the run
    // stay out. Both bounds include their own second.
    std::vector<StoreValue> parameters{
        StoreValue::Time(CTimeVQZA(command.endDate == 0 ? now : bound(command.endDate)))};
    // Placeholder numbers come from the count of parameters so far, so number and position stay in
    // step: the application is ?3 after a start date but ?2 without one. A new condition must be
    // added to the text before its parameter is pushed.
    if (command.startDate != 0) {
        where += " AND " + q("Date") + " >= ?" + std::to_string(parameters.size() + 1);
        parameters.push_back(StoreValue::Time(CTimeVQZA(bound(command.startDate))));
    }
    if (!command.applicationId.IsNull()) {
        where += " AND " + q("ApplicationID") + " = ?" + std::to_string(parameters.size() + 1);
        parameters.push_back(StoreValue::Uuid(command.applicationId));
    }
    // The row id as second sort key gives entries of the same second a fixed order. The column
    // numbers read below follow the order of this SELECT.
    std::unique_ptr<IStatement> statement = sql.Query(
        transaction,
        "SELECT " + q(Catalogue::kRowUuidColumn) + ", " + q("Date") + ", " + q("ApplicationID") + ", " +
            q("AlertLevel") + ", " + q("SystemID") + ", " + q("Data") + " FROM " + q(EngineJournal::kJournalTable) +
            where + " ORDER BY " + q("Date") + ", " + q(Catalogue::kRowUuidColumn),
        parameters, error);
    return statement && statement->ForEachRow(error, [&](const IStatement& row) {
        // rows and entries grow together, so rows[i] is the id of entries[i]. DeleteEntries works
        // from these ids and does not apply the date conditions again.
        rows.push_back(EngineSql::Uuid(row, 0));
        EngineJournal::SEntry entry;
        entry.date = EngineSql::Int(row, 1);
        entry.applicationId = EngineSql::Uuid(row, 2);
        entry.level = static_cast<std::int16_t>(EngineSql::Int(row, 3));
        entry.systemId = EngineSql::Uuid(row, 4);
        entry.data = EngineSql::Text(row, 5);
        entries.push_back(std::move(entry));
        return true;
    });
}

// Deletes the rows by id in batches, which bounds the parameters of one statement: 1200 rows take
// statements of 500, 500 and 200. An empty list runs no statement, adds no note and succeeds.
bool DeleteEntries(ITransaction& transaction, const EngineSql& sql, const std::vector<CUUID>& rows,
                   std::vector<Notification>& notes, StoreError& error)
{
    const Dialect& d = sql.GetDialect();
    const std::string head = "DELETE FROM " + d.QuoteIdentifier(EngineJournal::kJournalTable) + " WHERE " +
                             d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " IN (";
    for (std::size_t start = 0; start < rows.size(); start += kDeleteChunk) {
        const std::size_t end = std::min(rows.size(), start + kDeleteChunk);
        std::string statement = head;
        std::vector<StoreValue> parameters;
        for (std::size_t i = start; i < end; ++i) {
            // Numbering starts again at ?1 in each batch, because each statement has its own
            // parameters; row 500 is ?1 of the second one.
            statement += (i == start ? "?" : ", ?") + std::to_string(i - start + 1);
            parameters.push_back(StoreValue::Uuid(rows[i]));
        }
        if (!sql.Run(transaction, statement + ")", parameters, error))
            return false;
    }
    // The notes are added after the last batch has succeeded, so a failed deletion announces no
    // row as deleted.
    for (const CUUID& row : rows)
        notes.push_back(
            Notification::Update(Notification::kRowDelete, CUUID(EngineJournal::kJournalTableId), CUUID(), row, 0));
    return true;
}

std::string Entries(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

} // namespace

bool JournalBackup::ReadCommand(const std::string& text, SCommand& command)
{
    // Starting from the defaults keeps values of an earlier command from surviving, also when the
    // text is then refused.
    command = SCommand{};
    if (text.empty() || text.size() > kMaxCommandSize)
        return false;
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    const pugi::xml_node data = FindCommandData(document);
    if (!data)
        return false;
    // A missing flag reads as 0 and so means no; any number but 0 means yes.
    command.sendMail = ReadNumber(data.attribute("sendmail").value()) != 0;
    command.deleteFromServer = ReadNumber(data.attribute("deletefromserver").value()) != 0;
    // ReadNumber has already limited the value to 32 bits, so the cast loses nothing.
    command.startDate = static_cast<std::int32_t>(ReadNumber(data.child("StartDate").text().get()));
    command.endDate = static_cast<std::int32_t>(ReadNumber(data.child("EndDate").text().get()));
    command.applicationId = CUUID(data.child("ApplicationID").text().get());
    // Without the element the default mode 1 stands, but an element that is present and empty
    // reads as 0, which TargetPath refuses as unknown.
    if (const pugi::xml_node mode = data.child("FileMode"))
        command.fileMode = static_cast<std::int32_t>(ReadNumber(mode.text().get()));
    command.fileName = data.child("FileName").text().get();
    return true;
}

// The main, func and version values here must stay equal to those FindCommandData compares, or
// ReadCommand will not recognise the text.
std::string JournalBackup::WriteCommand(const SCommand& command)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("NKEZXML");
    root.append_attribute("version") = "1";
    pugi::xml_node application = root.append_child("KEZApplication");
    application.append_attribute("main") = "KezDbTerminal";
    application.append_attribute("func") = "razJournalBackup";
    application.append_attribute("version") = "1";
    pugi::xml_node data = application.append_child("ApplicationData");
    data.append_attribute("info") = "1";
    data.append_attribute("sendmail") = command.sendMail ? "1" : "0";
    data.append_attribute("deletefromserver") = command.deleteFromServer ? "1" : "0";
    AppendText(data, "StartDate", std::to_string(command.startDate));
    AppendText(data, "EndDate", std::to_string(command.endDate));
    AppendText(data, "FileName", command.fileName);
    AppendText(data, "FileMode", std::to_string(command.fileMode));
    AppendText(data, "ApplicationID", command.applicationId.ToString());
    SStringWriter writer;
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    return writer.text;
}

std::string JournalBackup::DefaultCommand()
{
    // The end date stays 0 and both flags stay off, so the default run covers the 86400 seconds up
    // to its start and deletes nothing.
    SCommand command;
    command.startDate = kDefaultStartDate;
    command.fileMode = kDefaultFileMode;
    command.fileName = kDefaultFileName;
    return WriteCommand(command);
}

std::string JournalBackup::FileText(const SServer& server, const std::vector<EngineJournal::SEntry>& entries,
                                    std::int64_t now)
{
    pugi::xml_document document;
    document.append_child(pugi::node_comment).set_value(" Kez QZ Manager journal backup ");
    pugi::xml_node root = document.append_child("NKEZXML");
    root.append_attribute("version") = "1";
    pugi::xml_node application = root.append_child("KEZApplication");
    application.append_attribute("main") = "KezDb";
    application.append_attribute("func") = "KezDbJournalBackup";
    application.append_attribute("version") = "1";
    pugi::xml_node header = application.append_child("ApplicationData");
    header.append_attribute("info") = "1";
    header.append_attribute("version") = "1";
    AppendText(header, "Date", std::to_string(now));
    AppendText(header, "Server", server.name);
    AppendText(header, "NamingService", server.namingService);
    // Amount is capped at the largest 32-bit number, though the loop below still writes all the
    // entries.
    AppendText(header, "Amount", std::to_string(std::min<std::size_t>(entries.size(), INT32_MAX)));
    for (const EngineJournal::SEntry& entry : entries) {
        pugi::xml_node element = application.append_child("ApplicationData");
        // The value "2" tells an entry from the header, which shares its element name and carries
        // "1".
        element.append_attribute("info") = "2";
        element.append_attribute("version") = "1";
        AppendText(element, "Date", std::to_string(entry.date));
        AppendText(element, "ApplicationID", entry.applicationId.ToString());
        AppendText(element, "SystemID", entry.systemId.ToString());
        AppendText(element, "AlertLevel", std::to_string(entry.level));
        AppendText(element, "Data", entry.data);
    }
    SStringWriter writer;
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writer.text;
}

bool JournalBackup::Run(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                        const SServer& server, const CUUID& taskId, const std::string& commandText, std::int64_t now,
                        StoreError& error)
{
    // Gives back the result of Append, so a run that failed but could be journaled answers true
    // and the transaction can go on.
    const auto failed = [&](const std::string& reason) {
        return EngineJournal::Append(transaction, sql, notes, EngineJournal::kError, taskId,
                                     "Journal backup failed: " + reason + ".", error);
    };
    SCommand command;
    if (!ReadCommand(commandText, command))
        return failed("the task's command is no journal backup command");
    const std::filesystem::path folder = server.folder / kFolderName;
    std::filesystem::path target;
    std::string problem;
    // The path is settled before the query, so a command without a usable name or mode reads no
    // rows.
    if (!TargetPath(folder, command, now, target, problem))
        return failed(problem);
    std::vector<CUUID> rows;
    std::vector<EngineJournal::SEntry> entries;
    // A failed statement is passed up through error without a journal entry, since that entry
    // would need the same transaction.
    if (!ReadEntries(transaction, sql, command, now, rows, entries, error))
        return false;
    const std::string shown = std::string(kFolderName) + "/" + target.filename().string();
    if (!PrepareFolder(folder, problem))
        return failed("the folder \"" + std::string(kFolderName) + "\" is not usable: " + problem);
    // Cleared first because the write may fail without setting errno, and an older code would then
    // be reported as the reason.
    errno = 0;
    if (!kez::win::SafeFile::WriteFile(target, FileText(server, entries, now), kFileMode)) {
        // Kept at once, since building the message below may itself change errno.
        const int code = errno;
        return failed("the file \"" + shown + "\" could not be written" +
                      (code != 0 ? ": " + std::string(std::strerror(code)) : std::string()));
    }
    std::string text = "Journal backup: " + Entries(entries.size()) + " written to \"" + shown + "\".";
    // Deleted only once the file holds them, in the transaction that journals it.
    if (command.deleteFromServer) {
        // The file is not part of the transaction: if the deletion fails, the rows can be rolled
        // back but the written file stays.
        if (!DeleteEntries(transaction, sql, rows, notes, error))
            return false;
        text += " " + Entries(rows.size()) + " deleted from the server.";
    }
    std::int16_t level = EngineJournal::kInformation;
    if (command.sendMail) {
        text += " No mail was sent: this server sends no mail.";
        // The backup itself succeeded, but the mail that was asked for raises the result to a
        // warning.
        level = EngineJournal::kWarning;
    }
    // Appended after the entries were read, so the file does not hold the result of its own run.
    return EngineJournal::Append(transaction, sql, notes, level, taskId, text, error);
}

} // namespace kez::engine
