/*
 * Turns one command text into one reply text, with a single database connection behind it. Answer
 * splits off the id, lets Keyword classify the command, then either replies on the spot or hands
 * over to Status, Connect, Location or Save and puts their text behind the id. Those four share
 * m_db and the login details under m_mutex, and Location and Save refuse until a Connect has
 * succeeded. Failures come back as reply text built by Refusal.
 */
#include "RendererState.h"

#include "RendererVersion.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/KezRenderer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <vector>

namespace kez::qzpeer {

namespace {

// Runs of blanks, tabs and line ends count as one separator, so no word is empty and the word
// counts tested in Keyword and Answer do not depend on spacing.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for the negative values a plain
    // char beyond ASCII can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Refusal(const std::string& reason)
{
    return "ERROR <" + reason + ">";
}

} // namespace

CRendererState::~CRendererState()
{
    std::lock_guard lock(m_mutex);
    m_db.reset();
}

std::string CRendererState::CommandId(const std::string& command)
{
    // Without a blank the whole text is the first word. Nine digits is the limit: a ten-digit id
    // is answered under "0", and so is a command with a leading blank, whose first word is empty
    // here.
    const std::string first = command.substr(0, command.find(' '));
    const bool digits = !first.empty() && first.size() <= 9 &&
                        std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    return digits ? first : "0";
}

// Classifies by position and case: words[0] is the id, so the verb is words[1] or, where an object
// or pool comes first, words[2]. ONAIR and the SWITCH words match whatever follows them. Answer
// checks the rest, so a keyword alone does not mean the command is accepted.
std::string CRendererState::Keyword(const std::string& command)
{
    const std::vector<std::string> words = Words(command);
    if (words.size() < 2)
        return {};
    if (words.size() == 3 && words[1] == "MAIN" && words[2] == "VERSION")
        return "MAIN VERSION";
    if (words[1] == "ONAIR" || words[1] == "SWITCH_EXTERNAL" || words[1] == "SWITCH_EDIT")
        return words[1];
    if (words[1] == "DATABASE" && words.size() >= 3 && (words[2] == "STATUS" || words[2] == "CONNECT"))
        return "DATABASE " + words[2];
    if (words.size() == 3 && words[2] == "GET") {
        const std::string suffix = "*LOCATION_PATH";
        const std::string& target = words[1];
        // The target must be longer than the suffix, not equal to it, so that some text is left
        // when Answer cuts the suffix off. A bare "*LOCATION_PATH" is classed as GET.
        return target.size() > suffix.size() &&
                       target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0
                   ? "LOCATION"
                   : "GET";
    }
    if (words.size() == 4 && (words[2] == "SAVE" || words[2] == "CLOSE"))
        return words[2];
    return {};
}

std::string CRendererState::Redacted(const std::string& command)
{
    const std::string marker = " DATABASE CONNECT ";
    const std::size_t at = command.find(marker);
    if (at == std::string::npos)
        return command;
    const std::size_t login = at + marker.size();
    const std::size_t end = std::min(command.find(' ', login), command.size());
    // Only a colon inside the login word starts a password. With "7 DATABASE CONNECT ann srv ::1
    // 3306" the first colon lies in the host, past end, and the text stays as it is; "ann:pw" in
    // the same place becomes "ann:***".
    const std::size_t colon = command.find(':', login);
    if (colon == std::string::npos || colon >= end)
        return command;
    return command.substr(0, colon + 1) + "***" + command.substr(end);
}

std::string CRendererState::PoolOfType(std::uint16_t type)
{
    // The lookup gives null for a type without a pool word, and a std::string must not be built
    // from null.
    const char* word = kez::renderer::PoolWordOfType(type);
    return word ? word : std::string();
}

// The LOCATION, GET, SAVE and CLOSE branches index words without a size test, because Keyword
// returns those keywords only for exactly three or four words. A new branch needs the same
// guarantee or its own test.
std::string CRendererState::Answer(const std::string& command)
{
    const std::string id = CommandId(command);
    const std::vector<std::string> words = Words(command);
    const std::string keyword = Keyword(command);
    std::string reply;
    if (keyword == "MAIN VERSION") {
        reply = kRendererVersion;
    } else if (keyword == "ONAIR" && words.size() == 3 && words[2] == "REGISTER") {
        std::lock_guard lock(m_mutex);
        m_registered = true;
        reply = "OK";
    } else if ((keyword == "SWITCH_EXTERNAL" || keyword == "SWITCH_EDIT") && words.size() == 3 &&
               words[2] == "HIDDEN") {
        std::lock_guard lock(m_mutex);
        m_external = keyword == "SWITCH_EXTERNAL";
        m_hidden = true;
        reply = "OK";
    } else if (keyword == "DATABASE STATUS" && words.size() == 3) {
        reply = Status();
    } else if (keyword == "DATABASE CONNECT") {
        reply = words.size() == 7 ? Connect(words[3], words[4], words[5], words[6])
                                  : Refusal("DATABASE CONNECT needs user[:password] server host port");
    } else if (keyword == "LOCATION") {
        reply = Location(words[1].substr(0, words[1].size() - std::string("*LOCATION_PATH").size()), true);
    } else if (keyword == "GET") {
        reply = Location(words[1], false);
    } else if (keyword == "SAVE") {
        reply = Save(words[1], words[3]);
    } else if (keyword == "CLOSE") {
        std::lock_guard lock(m_mutex);
        // Passing the id through CUUID gives it the same text form as the keys that Location and
        // Save insert. Erasing an id that is not in the set does nothing, so the answer is OK
        // either way, connected or not.
        m_open.erase(CUUID(words[3]).ToFullString());
        reply = "OK";
    } else {
        reply = Refusal("unknown command");
    }
    return id + " " + reply;
}

// Callers must already hold m_mutex. It is not recursive, so this method cannot lock it again.
bool CRendererState::Connected() const
{
    return m_db && m_db->IsValid();
}

std::string CRendererState::Status() const
{
    std::lock_guard lock(m_mutex);
    if (!Connected())
        return "DISCONNECTED";
    return "CONNECTED " + m_user + " " + m_server + " " + Upper(m_host) + " " + std::to_string(m_port);
}

// Opens and logs in a local connection without holding m_mutex, so other commands are still
// answered while a server is slow. Only a complete login replaces m_db. When two run at once, the
// last to take the mutex wins.
std::string CRendererState::Connect(const std::string& login, const std::string& server, const std::string& host,
                                    const std::string& portText)
{
    unsigned port = 0;
    const auto [end, code] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The end check refuses trailing text such as "80x", and the range check refuses 0 and values
    // like 70000 that would be cut by the cast to 16 bits.
    if (code != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 0xFFFF)
        return Refusal("invalid port " + portText);
    // The first colon splits, so "ann:a:b" is user ann with password "a:b". Without a colon the
    // whole word is the user and the password is empty.
    const std::size_t colon = login.find(':');
    const std::string user = login.substr(0, colon);
    CVPWD password(colon == std::string::npos ? std::string() : login.substr(colon + 1));
    if (user.empty())
        return Refusal("no user name");

    auto db = std::make_unique<CKezDbI>();
    db->SetAppInfo(kez::renderer::kApplicationName, DBVERSION(kRendererVersion), nullptr);
    if (!db->OpenServerAny(server.c_str(), host.c_str(), static_cast<std::uint16_t>(port)))
        return Refusal("cannot open server " + server + " on " + host + ": " + db->GetLastErrorStr());
    bool loggedIn = db->Login(user.c_str(), password.Unscrambled().c_str());
    if (!loggedIn) {
        CVPWD plain;
        // Second try, only after the first login failed: the same text is now read as a scrambled
        // password and the login repeated with what it unscrambles to.
        if (!password.IsEmpty() && plain.SetScrambled(password.Unscrambled()))
            loggedIn = db->Login(user.c_str(), plain.Unscrambled().c_str());
    }
    if (!loggedIn)
        return Refusal("login of " + user + " failed: " + db->GetLastErrorStr());

    std::lock_guard lock(m_mutex);
    m_db = std::move(db);
    m_user = user;
    m_server = server;
    m_host = host;
    m_port = static_cast<std::uint16_t>(port);
    m_open.clear();
    return "OK";
}

// Serves both GET forms, which differ only in how the result is wrapped. The mutex is held through
// the database calls, so commands on the shared connection run one after another.
std::string CRendererState::Location(const std::string& uuidText, bool asLocation)
{
    std::lock_guard lock(m_mutex);
    if (!Connected())
        return Refusal("not connected to a database");
    const CUUID uuid(uuidText);
    // A null id counts as type 0, "no object", without asking the database.
    const std::uint16_t type = uuid.IsNull() ? 0 : m_db->GetTypeEx(uuid);
    if (type == 0)
        return Refusal("no object " + uuidText);
    const std::string pool = PoolOfType(type);
    if (pool.empty())
        return asLocation ? std::string() : Refusal("no pool for object type " + std::to_string(type));
    std::string path = m_db->GetPathName(uuid);
    if (path.empty())
        path = m_db->GetName(uuid);
    m_open.insert(uuid.ToFullString());
    return asLocation ? pool + "*" + path : Refusal("invalid location " + pool + "*" + path);
}

// Reads all data units into memory first and writes them back in one call, so a failed read
// returns before anything is written.
std::string CRendererState::Save(const std::string& pool, const std::string& uuidText)
{
    std::lock_guard lock(m_mutex);
    if (!Connected())
        return Refusal("not connected to a database");
    const CUUID uuid(uuidText);
    const std::uint16_t type = uuid.IsNull() ? 0 : m_db->GetTypeEx(uuid);
    if (type == 0)
        return Refusal("no object " + uuidText);
    if (PoolOfType(type).empty() || PoolOfType(type) != pool)
        return Refusal("object " + uuidText + " is not in pool " + pool);

    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    if (!m_db->GetEngineSession(engine, session))
        return Refusal("no session");
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::UnitHeader> headers;
    if (!engine->GetUnits(session, uuid, headers, error))
        return Refusal("cannot read " + uuidText + ": " + error.GetText());
    // The data units as they are; the version unit is made anew from the tag.
    std::vector<std::vector<std::uint8_t>> contents;
    std::vector<kez::engine::UnitHeader> kept;
    for (std::uint32_t i = 0; i < headers.size(); ++i) {
        // Units with a flag are left out. ReadUnit still gets i, the position among all headers,
        // which differs from the position in kept once a unit was skipped.
        if (headers[i].flag != 0)
            continue;
        std::vector<std::uint8_t> bytes;
        const auto sink = [&bytes](const void* data, std::size_t size) {
            const auto* begin = static_cast<const std::uint8_t*>(data);
            // Appends, so a unit delivered in several pieces ends up whole.
            bytes.insert(bytes.end(), begin, begin + size);
            return true;
        };
        if (!engine->ReadUnit(session, uuid, i, sink, error))
            return Refusal("cannot read " + uuidText + ": " + error.GetText());
        kez::engine::UnitHeader header = headers[i];
        header.fragments = 0;
        kept.push_back(header);
        contents.push_back(std::move(bytes));
    }
    std::vector<kez::engine::NewUnit> units;
    // A separate loop, since the readers keep pointers into contents: growing that vector after
    // taking them would leave them dangling.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The position lives behind a shared_ptr so that copies of the reader go on from the same
        // place. Ten bytes read through a 4-byte buffer come out as 4, 4, 2 and then 0.
        auto offset = std::make_shared<std::size_t>(0);
        const std::vector<std::uint8_t>* bytes = &contents[i];
        units.push_back({kept[i], [bytes, offset](void* buffer, std::size_t size) -> long {
                             const std::size_t count = std::min(size, bytes->size() - *offset);
                             std::copy_n(bytes->data() + *offset, count, static_cast<std::uint8_t*>(buffer));
                             *offset += count;
                             return static_cast<long>(count);
                         }});
    }
    const kez::engine::VersionTagRecord tag{kez::renderer::kApplicationName,
                                            DBVERSION(kRendererVersion),
                                            m_db->GetClientVersion(),
                                            std::nullopt,
                                            DBVERSION(),
                                            std::nullopt};
    if (!m_db->WriteUnits(uuid, units, tag, kez::engine::ContentWriteOptions{}))
        return Refusal("cannot save " + uuidText + ": " + m_db->GetLastErrorStr());
    m_open.insert(uuid.ToFullString());
    return "OK";
}

} // namespace kez::qzpeer
