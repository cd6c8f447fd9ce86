// Attributes set over a whole folder, as an operator does it: a folder of the demo server chosen
// in the explorer, the operation's preparation dialog given its value and its walk into the
// subfolders, the action log run; then every object below the folder read back against the
// value, everything outside against what it was, and the server checked. The same for the
// compression of the demo's pictures and for the renderer's re-save of its scenes. The server is
// in the console's own naming service or behind a serve.

#include "../../tools/qzpeer/RendererVersion.h"
#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsKezGeneral.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/shell/frame/MainFrame.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace kez::roads {
namespace {

// Works by comparing two pictures of the server's tree. A test takes a snapshot through the
// fixture's own engine session, has Run drive one operation through the console's windows, takes a
// second snapshot and sorts the objects into those that had to change and those that had to stay.
// Faults are gathered as text lines instead of stopping at the first, so one failure shows every
// object concerned together with the action log. The session and the console work on the same demo
// server, and the session is opened first because a fixture may still change the login through it.
constexpr std::uint16_t kWorldWrite = 0x0200;
// A fixed local time for the date pickers: 17 May 2031, 10:30.
const QDateTime kChosenDate(QDate(2031, 5, 17), QTime(10, 30, 0));

// The folder itself counts as below. The slash is added before the prefix is compared so that
// "/A/Audio2" is not taken for a child of "/A/Audio"; folder must therefore come without a
// trailing slash.
bool Below(const std::string& path, const std::string& folder)
{
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// The combo box of the window that lists item, set to it as the user picks it.
bool Choose(QWidget* window, const std::function<bool(const QString&)>& item)
{
    // The first combo box with a matching item wins, so the text must not also occur in an earlier
    // one.
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i) {
            if (item(combo->itemText(i))) {
                combo->setCurrentIndex(i);
                // Qt sends activated only for a choice by the user, not for setCurrentIndex, so it
                // is sent by hand for slots that listen to it.
                emit combo->activated(i);
                // Read back after the slots have run: one that moves the box to another item makes
                // this false.
                return combo->currentIndex() == i;
            }
        }
    }
    return false;
}

bool Choose(QWidget* window, const QString& text)
{
    return Choose(window, [&](const QString& item) { return item == text; });
}

// The check boxes of the text, top to bottom.
std::vector<QCheckBox*> Boxes(QWidget* window, const QString& text)
{
    std::vector<QCheckBox*> boxes;
    // Qt keeps the mnemonic mark in a button's text, so "&Write" has to lose its ampersand before
    // it can equal "Write".
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (QString(box->text()).remove('&') == text)
            boxes.push_back(box);
    // findChildren follows the object tree, not the screen. Callers pick a box by its place in the
    // column, so the boxes are sorted by their global height, which needs a window that is already
    // laid out.
    std::sort(boxes.begin(), boxes.end(),
              [](QCheckBox* a, QCheckBox* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return boxes;
}

// The window's date picker given the date: its "no value" box ticked first.
bool PickDate(QWidget* window, const QDateTime& date)
{
    const auto editors = window->findChildren<QDateTimeEdit*>();
    // With two pickers it would be unclear which one is meant, so anything but exactly one fails.
    if (editors.size() != 1)
        return false;
    QDateTimeEdit* editor = editors.front();
    // Only boxes that share the editor's direct parent are touched, and one already ticked is left
    // alone, since a click would untick it.
    for (QCheckBox* none : editor->parentWidget()->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
        if (!none->isChecked())
            none->click();
    editor->setDateTime(date);
    // A date outside the editor's range is not taken as given, and the comparison shows it.
    return editor->dateTime() == date;
}

// A port on the loopback address that nobody listens on.
std::uint16_t FreePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0, which asks the system to pick a free one at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // The system's choice is known only after the bind, so it is read back from the socket into
    // the same address.
    socklen_t length = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The address holds the port in network byte order; callers want the plain number for an
    // option and a text.
    return ntohs(address.sin_port);
}

// The parameter says where the server lives, so each test body runs once per place. Run, Picture
// and Outcome are the three steps a test puts together; the members hold what they share, above
// all the session that reads the server and the console that changes it.
class AttributesRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(world.MakeDemo("Demo", false, GetParam(), demo, problem)) << problem;
        ASSERT_TRUE(world.Open(session, demo, problem)) << problem;
        // An ASSERT inside the hook leaves only the hook itself; this wrapper makes SetUp stop as
        // well, before a login with a password that was not set.
        ASSERT_NO_FATAL_FAILURE(BeforeLogIn());
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(demo, user, password, serverId, problem)) << problem;
    }
    // Called with the session open and the console not yet started, the moment at which user and
    // password can still be replaced.
    virtual void BeforeLogIn() {}
    void TearDown() override
    {
        // A run that failed halfway may have left its action log open. Logs are closed while the
        // console still runs, and the session goes last.
        for (const std::string& worker : workers)
            RoadConsole::CloseActionLogs(worker);
        console.Stop();
        session.Close();
    }

    RoadTree Picture()
    {
        RoadTree tree;
        std::string problem;
        // The method returns a value, so it can only note the failure with EXPECT; the test goes
        // on with whatever the tree holds.
        EXPECT_TRUE(Snapshot(session, "/", tree, problem)) << problem;
        return tree;
    }

    // The explorer's row of the folder at path, listed in its parent folder.
    std::unique_ptr<CRowFiles> FolderRow(const std::string& path, std::uint16_t type, std::string& problem)
    {
        CVDBConstants::DBERROR error;
        CUUID folder;
        CUUID parent;
        bool found = false;
        // "/Northwind Trailer/Audio" gives the parent "/Northwind Trailer". A folder at the top,
        // such as "/Northwind Trailer", gives an empty parent path; the second lookup is then
        // skipped and parent keeps its default value.
        const std::string parentPath = path.substr(0, path.rfind('/'));
        if (!session.Engine().ResolvePath(session.Id(), path, 3, folder, found, error) || !found ||
            (!parentPath.empty() &&
             (!session.Engine().ResolvePath(session.Id(), parentPath, 3, parent, found, error) || !found))) {
            problem = "no folder " + path;
            return nullptr;
        }
        auto row = std::make_unique<CRowFiles>(serverId, folder, kez::utils::FromUtf8(path.substr(path.rfind('/') + 1)),
                                               type, 0, false);
        row->AddFolderUUID(parent);
        return row;
    }

    // Carries the inputs of one run and its result. Everything but entries is set by the caller;
    // entries is filled only when Run gets to its end, so it is empty after a failure.
    struct SJob
    {
        kez::explore::EExploreOperation operation;
        std::string worker;                   // the action log's worker type
        std::wstring dialog;                  // a part of the preparation dialog's title
        std::wstring walk;                    // the walk option's text
        std::function<bool(QWidget*)> choose; // gives the dialog its value
        std::vector<std::wstring> entries;    // the action log's entries after the run
    };
    // The operation on the folder, through its dialog with the walk on and the action log.
    bool Run(const std::string& path, std::uint16_t type, SJob& job, std::string& problem)
    {
        // Noted before anything can fail, so that TearDown knows which logs to look for.
        workers.push_back(job.worker);
        // The request below holds only a bare pointer to this row, so the row is kept here until
        // the method returns.
        const std::unique_ptr<CRowFiles> row = FolderRow(path, type, problem);
        if (!row)
            return false;
        kez::explore::SExploreOperationRequest request;
        request.operation = job.operation;
        request.serverId = serverId;
        request.parent = console.Frame();
        request.rows.push_back(row.get());
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the operation did not open";
            return false;
        }
        QWidget* dialog = RoadConsole::WaitForWindow(job.dialog);
        if (dialog == nullptr) {
            problem = "no dialog " + kez::utils::ToUtf8(job.dialog);
            return false;
        }
        // The value comes before Set..., which may stay disabled until the dialog has one; the
        // wait below allows for that.
        if (!job.choose(dialog)) {
            problem = "the dialog did not take the value";
            return false;
        }
        // An empty walk text means the dialog has no such option to tick, as for the compression
        // of pictures.
        if (!job.walk.empty() && !RoadConsole::SetCheck(dialog, job.walk, true)) {
            problem = "the dialog has no walk option";
            return false;
        }
        if (!RoadConsole::ClickWhenEnabled(dialog, L"Set...", 30000)) {
            problem = "the dialog's Set... did not become enabled";
            return false;
        }
        // The walk through the subfolders runs between the two clicks, hence the much longer limit
        // than for Set....
        if (!RoadConsole::ClickWhenEnabled(dialog, L"Continue...", 120000)) {
            problem = "the walk did not end with Continue...";
            return false;
        }
        CDlgActionLog* log = RoadConsole::WaitForActionLog(job.worker, 1, 60000);
        if (log == nullptr) {
            problem = "no action log with entries";
            return false;
        }
        if (!RoadConsole::Run(*log)) {
            problem = "the action log's run did not end";
            return false;
        }
        // Copied out while the log still exists; the next line closes it, and log must not be used
        // after that.
        job.entries = RoadConsole::Entries(*log);
        RoadConsole::CloseActionLogs(job.worker);
        return true;
    }

    // Objects below folder that did not take the change, and objects outside that changed. With
    // self the folder itself takes it, with containers the folders below it too.
    using FChanged = std::function<std::string(const SRoadObject& before, const SRoadObject& after)>;
    // Goes through the objects of before and looks each up in after by path. For the folder
    // "/P/Audio" with self on and containers off, "/P/Audio" and a sound below it must change,
    // while a subfolder "/P/Audio/Takes" counts as outside and must stay. The result is empty when
    // all is as wanted; inside returns how many objects had to change, so that the caller can tell
    // a real pass from an empty folder.
    std::vector<std::string> Outcome(const RoadTree& before, const RoadTree& after, const std::string& folder,
                                     bool self, bool containers, const FChanged& changed, std::size_t& inside)
    {
        std::vector<std::string> lines;
        RoadTree outsideBefore;
        RoadTree outsideAfter;
        inside = 0;
        for (const auto& [path, object] : before) {
            const auto found = after.find(path);
            if (found == after.end()) {
                lines.push_back(path + ": gone");
                continue;
            }
            const SRoadObject& now = found->second;
            // The folder itself is decided by self alone; containers speaks only for the folders
            // below it.
            const bool wanted =
                path == folder
                    ? self
                    : Below(path, folder) && (containers || !engine::ObjectRecord::IsContainerType(object.type));
            if (!wanted) {
                // Both trees get the same path, so the comparison at the end sees pairs and does
                // not report the objects that were meant to change.
                outsideBefore.insert({path, object});
                outsideAfter.insert(*found);
                // Generic because the fields differ in type; the line names the field, so the
                // report tells which attribute spread too far.
                const auto differ = [&](const char* what, const auto& was, const auto& is) {
                    if (was != is)
                        lines.push_back(path + ": " + what + " changed, but was not to");
                };
                differ("owner", object.owner, now.owner);
                differ("rights", object.rights, now.rights);
                differ("created", object.created, now.created);
                differ("modified", object.modified, now.modified);
                differ("expiration", object.expiration, now.expiration);
                differ("history", object.history, now.history);
                continue;
            }
            ++inside;
            if (const std::string wrong = changed(object, now); !wrong.empty())
                lines.push_back(path + ": " + wrong);
            // Exactly one new entry: an object with 3 must now have 4. Still 3 means the change
            // left no trace, 5 means it was applied twice.
            if (now.history != object.history + 1)
                lines.push_back(path + ": " + std::to_string(object.history) + " history entries became " +
                                std::to_string(now.history));
        }
        SCompare all;
        // Every kind of comparison set here is switched on, since nothing about an object outside
        // may move.
        all.owner = all.rights = all.dates = all.history = all.references = true;
        for (const std::string& line : Differences(outsideBefore, outsideAfter, all))
            lines.push_back(line);
        return lines;
    }

    void ExpectSound()
    {
        const SToolRun check = world.Check(demo);
        EXPECT_TRUE(check.Ok()) << check.Text();
    }

    RoadWorld world;
    SRoadServer demo;
    RoadSession session;
    RoadConsole console;
    // Filled by LogIn; the rows and requests made later carry it to name the server.
    std::uint16_t serverId = 0;
    std::string user = "Administrator";
    std::string password = RoadWorld::kAdminPassword;
    std::vector<std::string> workers;
};

// The renderer logs in with the console's user and password, which its commands carry as words:
// the console works as the project's owner, given a password of one word.
class ResaveRoadTest : public AttributesRoadTest
{
protected:
    void BeforeLogIn() override
    {
        user = "anna";
        password = "annas-road-secret";
        engine::UserRecord record;
        CVDBConstants::DBERROR error;
        // The record is read first and handed back as found, so that only the password is new.
        ASSERT_TRUE(session.Engine().FindUser(session.Id(), user, record, error)) << error.GetText();
        ASSERT_TRUE(session.Engine().UpdateUser(session.Id(), record, &password, error)) << error.GetText();
    }
};

// One row of the test's table. choose works on the open dialog and returns false if it cannot set
// the value; changed gets an object before and after and returns an empty text when it is right,
// else what is wrong.
struct SAttributeCase
{
    const char* name;
    kez::explore::EExploreOperation operation;
    const char* worker;
    const wchar_t* dialog;
    bool containers; // folders below take the value too
    std::function<bool(QWidget*)> choose;
    std::function<std::string(const SRoadObject&, const SRoadObject&)> changed;
};

// Expect("rights", 5, 4) gives "rights 4, not 5"; equal values give an empty text, which Outcome
// reads as no fault.
std::string Expect(const char* what, std::int64_t wanted, std::int64_t is)
{
    return wanted == is ? std::string()
                        : std::string(what) + " " + std::to_string(is) + ", not " + std::to_string(wanted);
}

// A project's folder with subfolders, every object in it the project owner's, with the rights
// of a new object and no dates set by hand.
TEST_P(AttributesRoadTest, AValueSetOnAFolderReachesEveryObjectBelowAndNothingElse)
{
    using kez::explore::EExploreOperation;
    // The pickers work in local time, the snapshot in seconds since the epoch, so the expected
    // value is converted once here.
    const std::int64_t chosen = kChosenDate.toSecsSinceEpoch();
    const SAttributeCase cases[] = {
        {"owner", EExploreOperation::eSetOwner, "CActionLogWorkerSetOwnerRowFiles", L"Set owner of", true,
         [](QWidget* dialog) { return Choose(dialog, [](const QString& item) { return item.startsWith("eve"); }); },
         [](const SRoadObject&, const SRoadObject& after) {
             return after.owner == "eve" ? std::string() : "owner " + after.owner;
         }},
        {"world write", EExploreOperation::eSetAccess, "CActionLogWorkerSetAccessRowFiles", L"Set access rights of",
         true,
         [](QWidget* dialog) {
             // The dialog has one Write box for each of three classes of user; the lowest one is
             // the box whose bit is kWorldWrite.
             const std::vector<QCheckBox*> write = Boxes(dialog, "Write");
             if (write.size() != 3)
                 return false;
             write[2]->click();
             // A box can also be partly checked, so full Checked is asked for.
             return write[2]->checkState() == Qt::Checked;
         },
         [](const SRoadObject& before, const SRoadObject& after) {
             // The bit is added to what was there: 0x0100 must become 0x0300. A plain comparison
             // with one fixed value would miss other bits being lost.
             return Expect("rights", before.rights | kWorldWrite, after.rights);
         }},
        {"expiration date", EExploreOperation::eSetExpirationDate, "CActionLogWorkerSetExpDate",
         L"Set expiration date of", true, [](QWidget* dialog) { return PickDate(dialog, kChosenDate); },
         [chosen](const SRoadObject&, const SRoadObject& after) {
             return Expect("expiration", chosen, after.expiration);
         }},
        {"creation date", EExploreOperation::eSetCreationDate, "CActionLogWorkerCreateDate",
         L"Set creation/modification date", false,
         [](QWidget* dialog) { return Choose(dialog, "Created:") && PickDate(dialog, kChosenDate); },
         [chosen](const SRoadObject&, const SRoadObject& after) { return Expect("created", chosen, after.created); }},
        {"modification date", EExploreOperation::eSetCreationDate, "CActionLogWorkerCreateDate",
         L"Set creation/modification date", false,
         [](QWidget* dialog) { return Choose(dialog, "Modified:") && PickDate(dialog, kChosenDate); },
         [chosen](const SRoadObject&, const SRoadObject& after) { return Expect("modified", chosen, after.modified); }},
    };
    const std::string folder = "/Northwind Trailer/Audio";
    for (const SAttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because the cases run one after another on the same folder and
        // each starts from what the last one left.
        const RoadTree before = Picture();
        SJob job{c.operation, c.worker, c.dialog, L"Apply to all subfolders and objects", c.choose, {}};
        std::string problem;
        ASSERT_TRUE(Run(folder, engine::ObjectRecord::kTypeFolder, job, problem)) << problem;
        std::size_t inside = 0;
        const std::vector<std::string> lines =
            Outcome(before, Picture(), folder, true, c.containers, c.changed, inside);
        // Without this, a folder with nothing in it would pass with no faults.
        EXPECT_GT(inside, 10u);
        EXPECT_TRUE(lines.empty()) << lines.size() << " faults:\n" << Lines(lines) << "log:\n" << Lines(job.entries);
    }
    ExpectSound();
}

// The pictures' stored layout: every unit's format, "" where a unit is no level of that layout.
std::vector<std::string> Formats(RoadSession& session, const std::string& path)
{
    CVDBConstants::DBERROR error;
    CUUID uuid;
    bool found = false;
    std::vector<std::string> formats;
    // The bracketed texts equal no format, so a failed lookup shows up as a fault of the picture
    // and says why.
    if (!session.Engine().ResolvePath(session.Id(), path, -1, uuid, found, error) || !found)
        return {"(no object)"};
    std::vector<engine::UnitHeader> units;
    if (!session.Engine().GetUnits(session.Id(), uuid, units, error))
        return {"(no units)"};
    for (const engine::UnitHeader& unit : units) {
        if (unit.flag != 0)
            continue;
        // The format counts only in a unit that carries this mark; without it the text stays empty
        // and matches no expected format.
        const bool layout =
            std::find(unit.attributes.begin(), unit.attributes.end(), "kez-image=1") != unit.attributes.end();
        std::string format;
        for (const std::string& attribute : unit.attributes)
            if (layout && attribute.rfind("format=", 0) == 0)
                format = attribute.substr(7);
        formats.push_back(format);
    }
    return formats;
}

// Each compression the dialog offers, on a folder of pictures of its own: PNG and TGA maps
// (chosen automatically), PNG plates and JPEG boards.
TEST_P(AttributesRoadTest, PicturesCompressedWithEachOptionAreStoredCompressedAndSound)
{
    const struct
    {
        const char* option;
        const char* folder;
        const char* format;
    } cases[] = {
        {"Select automatically", "/Northwind Trailer/Images/Textures", "dxt1"},
        {"DXT1", "/Northwind Trailer/Images/Plates/Plate_01", "dxt1"},
        {"DXT5", "/Northwind Trailer/Images/Reference", "dxt5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const RoadTree before = Picture();
        // The lambda copies this string, so it does not depend on the loop's case.
        const QString option = c.option;
        SJob job{kez::explore::EExploreOperation::eCompressImages,
                 "CActionLogWorkerImageCompressRowFiles",
                 L"Compress images",
                 L"",
                 [option](QWidget* dialog) { return Choose(dialog, option); },
                 {}};
        std::string problem;
        ASSERT_TRUE(Run(c.folder, engine::ObjectRecord::kTypeFolder, job, problem)) << problem;
        const RoadTree after = Picture();
        std::vector<std::string> lines;
        std::size_t pictures = 0;
        for (const auto& [path, object] : before) {
            const auto found = after.find(path);
            if (found == after.end() || !Below(path, c.folder) || engine::ObjectRecord::IsContainerType(object.type))
                continue;
            ++pictures;
            const SRoadObject& now = found->second;
            // Compression has to rewrite the stored bytes; equal content means the picture was
            // passed over.
            if (now.content == object.content)
                lines.push_back(path + ": content unchanged");
            if (now.history != object.history + 1)
                lines.push_back(path + ": " + std::to_string(now.history) + " history entries");
            const std::vector<std::string> formats = Formats(session, path);
            // A compressed picture must be stored in at least two units, and every one of them
            // must have the expected format; a single unit or one odd level is a fault.
            if (formats.size() < 2 || std::any_of(formats.begin(), formats.end(),
                                                  [&](const std::string& format) { return format != c.format; }))
                lines.push_back(path + ": stored as " + Lines(formats, 3));
        }
        EXPECT_GT(pictures, 5u);
        // Looks at the whole tree, so damage to a file outside the folder is found too.
        const std::vector<std::string> unsound = FilesWithoutTheirContent(after);
        lines.insert(lines.end(), unsound.begin(), unsound.end());
        EXPECT_TRUE(lines.empty()) << lines.size() << " faults:\n" << Lines(lines) << "log:\n" << Lines(job.entries);
    }
    ExpectSound();
}

// The console starts the stand-in renderer itself, from its option, on a port of the road's own.
TEST_P(ResaveRoadTest, ScenesResavedByTheRendererKeepTheirContentAndTakeItsVersion)
{
    COptionsKezGeneral* options = CKezDbManagerOptions::Instance()->GetOptionsKezGeneral();
    // The same port goes into the console's option and into the environment, which a renderer
    // started by the console inherits; the two must agree or they do not meet.
    const std::uint16_t port = FreePort();
    options->SetOptionValue<unsigned short>(COptionsKezGeneral::idPort, port);
    options->SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe, kez::utils::Utf8ToWide(KEZ_TEST_RENDERER_EXE));
    ::setenv("QZPEER_RENDERER_PORT", std::to_string(port).c_str(), 1);
    ::unsetenv("QZPEER_RENDERER_FAULTS");
    const std::filesystem::path log = kez::test::TestEnvironment::MakeTempDir("renderer") / "renderer.log";
    ::setenv("QZPEER_RENDERER_LOG", log.c_str(), 1);

    // A renderer that cannot be connected is not asked for again and again.
    kez::test::MessageBoxResponder boxes(IDCANCEL);
    const std::string folder = "/Northwind Trailer/Scenes/Shot_010";
    const RoadTree before = Picture();
    SJob job{kez::explore::EExploreOperation::eResave,
             "CActionLogWorkerKezResave",
             L"Re-save with kez",
             L"Search in subfolders",
             [](QWidget*) { return true; },
             {}};
    std::string problem;
    ASSERT_TRUE(Run(folder, engine::ObjectRecord::kTypeFolder, job, problem)) << problem;
    ::unsetenv("QZPEER_RENDERER_PORT");
    ::unsetenv("QZPEER_RENDERER_LOG");
    // Any message box means the connection or the run had trouble, even if the responder answered
    // it and the run went on.
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::ToUtf8(boxes.Last().text);
    std::size_t inside = 0;
    // The folder and its subfolders must stay untouched. Each object below must keep its content
    // and size and still gain one history entry, which shows that it was really saved again.
    const std::vector<std::string> lines = Outcome(
        before, Picture(), folder, false, false,
        [](const SRoadObject& before, const SRoadObject& after) {
            return after.content == before.content && after.contentBytes == before.contentBytes
                       ? std::string()
                       : std::string("content changed");
        },
        inside);
    EXPECT_GT(inside, 10u);
    EXPECT_TRUE(lines.empty()) << lines.size() << " faults:\n" << Lines(lines) << "log:\n" << Lines(job.entries);

    RoadTree scenes;
    ASSERT_TRUE(Snapshot(session, folder, scenes, problem)) << problem;
    for (const auto& [path, object] : scenes) {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        bool found = false;
        // The snapshot was taken from folder, so its paths start there and need the folder put in
        // front.
        ASSERT_TRUE(session.Engine().ResolvePath(session.Id(), folder + path, -1, uuid, found, error) && found) << path;
        std::optional<engine::VersionTagRecord> tag;
        ASSERT_TRUE(session.Engine().GetVersionTag(session.Id(), uuid, tag, error)) << error.GetText();
        // Stops the test here, since the lines below read the tag and an empty optional must not
        // be read.
        ASSERT_TRUE(tag.has_value()) << path;
        EXPECT_EQ(tag->appName.value_or(""), kez::renderer::kApplicationName) << path;
        // Compared with the constant from the renderer's own header, so a new renderer version
        // needs no change here.
        EXPECT_EQ(tag->appVersion, DBVERSION(kez::qzpeer::kRendererVersion)) << path;
    }
    ExpectSound();
}

INSTANTIATE_TEST_SUITE_P(Roads, AttributesRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });
// The derived fixture needs its own instantiation; the one for its base class does not run its
// tests.
INSTANTIATE_TEST_SUITE_P(Roads, ResaveRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
