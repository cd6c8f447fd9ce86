/*
 * Kills a process in the middle of an archive import and then checks what it left on the target
 * server. A child process builds a source server with 120 files, exports them and starts the
 * import thread against the target; it answers once 20 objects are reported restored. The parent
 * then sends SIGKILL, connects to both servers, runs the integrity check on the target and
 * compares the checksum of each file that arrived with its source. Besides the one-letter answer,
 * the ids of the source files come back through a text file beside the archive.
 */
#include "base/archives/VThreadArchiveImport.h"

#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServersTestSupport.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "support/RecordingWindowTarget.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kez::test::servers;
namespace engine = kez::engine;

constexpr const char* kSource = "ArchiveSource";
constexpr int kFiles = 120;
// Objects to wait for before the kill. It has to stay well below kFiles, or the import could
// finish before the signal comes and the last check of the test would fail.
constexpr int kKillAfter = 20;

// The window side: nothing is delivered, the posts are dropped with the process.
class SilentWindow : public IVQZMArchiveUpdateReceiverWin, public IVExecuteSessionThread
{
public:
    SilentWindow()
        : m_target(std::make_shared<kez::test::RecordingWindowTarget>()), m_hwnd(kez::win::CreateWindowHandle(m_target))
    {
    }
    const HWND* GetWnd() override { return &m_hwnd; }
    void OnNotifyMessage(const SArchiveUpdateRecord&) override {}
    void OnFileErrorMessage(const SArchiveUpdateRecord&) override {}
    void OnRestoreMessage(const SArchiveUpdateRecord&) override {}
    void WaitForThreadEnd() override {}

    // Stays declared before m_hwnd: members are initialized in declaration order, and the handle
    // is made from this target.
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hwnd;
};

// Counts the objects the library reports restored.
class CountingImport : public CVThreadArchiveImport
{
public:
    using CVThreadArchiveImport::CVThreadArchiveImport;
    void OnNotify(CAFileNameBase* entry, std::uint32_t flags) override
    {
        if ((flags & CVDBArchive::eNotifyRestored) != 0)
            ++m_restored;
        CVThreadArchiveImport::OnNotify(entry, flags);
    }
    // Raised on the import thread and polled from another thread in ImportUntilKilled, hence
    // atomic.
    std::atomic<int> m_restored{0};
};

std::unique_ptr<CVArchiveDB> Connect(const char* server)
{
    auto db = std::make_unique<CVArchiveDB>(CKezDbI());
    EXPECT_TRUE(db->OpenServerAny(server, "LOCALHOST", kPort)) << db->GetLastErrorStr();
    EXPECT_TRUE(db->Login("Administrator", kAdminPassword)) << db->GetLastErrorStr();
    return db;
}

engine::NewUnit RawUnit(std::size_t size, std::uint8_t seed)
{
    // The content is generated while it is read. Byte k is (seed + k) modulo 256: with seed 5 a
    // file starts 5, 6, 7, and byte 251 is 0. The seed is the file's index, so the 120 files
    // differ from the first byte on.
    engine::NewUnit unit;
    unit.header.size = size;
    // Shared, so that copies of the reader go on from one common position. Once size bytes are
    // given out the reader answers 0.
    auto offset = std::make_shared<std::size_t>(0);
    unit.reader = [size, seed, offset](void* buffer, std::size_t wanted) -> long {
        const std::size_t n = std::min(wanted, size - *offset);
        for (std::size_t i = 0; i < n; ++i)
            static_cast<std::uint8_t*>(buffer)[i] = static_cast<std::uint8_t>(seed + *offset + i);
        *offset += n;
        return static_cast<long>(n);
    };
    return unit;
}

// In the child: the source with many files, its archive, and the import of it into the
// logged-in server; answers once enough objects are restored and lets the import go on.
char ImportUntilKilled(const std::filesystem::path& archive, std::vector<CUUID>& files)
{
    // Each early return has a letter of its own, so a failed comparison in the parent names the
    // step: 'S' the source server, 'E' its engine session, 'F' a file, 'A' the archive, 'L' the
    // login, 'T' the thread's start, 'D' an import that ended too early.
    std::string failure;
    if (!kez::test::TestServerRoot::CreateServer(kSource, failure))
        return 'S';
    {
        auto source = Connect(kSource);
        std::shared_ptr<engine::IServerEngine> server;
        engine::SessionId session = 0;
        if (!source->GetEngineSession(server, session))
            return 'E';
        const CUUID data = source->GetUuidFast("/data", -1);
        const CUUID src = source->AddFolder(data, "src");
        for (int i = 0; i < kFiles; ++i) {
            engine::NewFileWithContent file;
            file.folder = src;
            file.name = "file" + std::to_string(i) + ".bin";
            file.type = 48;
            file.units.push_back(RawUnit(64 * 1024, static_cast<std::uint8_t>(i)));
            engine::CreatedFile created;
            CVDBConstants::DBERROR error;
            if (!server->CreateFileWithContent(session, file, created, error))
                return 'F';
            files.push_back(created.uuid);
        }
        source->SetRoot("/data");
        // Works on the raw pointer of source, so it must be destroyed first; being declared later
        // in the same block ensures that.
        CVDBArchive exported(source.get());
        exported.DB()->GetOriginalRoot() = data;
        if (!exported.Add(src, true) || !exported.Save(archive.string().c_str()))
            return 'A';
    }
    // From here on, what the import needs is made with new or static and is not released. The
    // import thread may go on using it after this function has returned, so it has to live until
    // the process dies.
    new FakeShell;
    new FakeRegistry;
    kez::win::NameResolution::Install(
        std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
            {"localhost", {"127.0.0.1"}, {}}, {kez::utils::ToUtf8(GetLocalComputerName()), {"10.1.2.99"}, {}}}));
    auto* connection = MakeLoginConnection().release();
    if (!connection->OpenServerAny(L"Studio", L"localhost", kPort) ||
        !connection->DoLogin(L"Administrator", kAdminPasswordWide))
        return 'L';
    static std::uint16_t id = CKezDbServers::GetInstance()->RegisterServer(connection);
    new FakePools(2, 2);
    static CUUID folder;
    static std::vector<SFilePathParts> paths{
        SFilePathParts(archive.parent_path().wstring(), archive.filename().wstring(), true)};
    auto* window = new SilentWindow;
    auto* import = new CountingImport(*window, window, &id, &folder, &paths, false, true);
    if (!import->Start(nullptr))
        return 'T';
    // Without the check of IsRunning, an import that ended early would keep the child in this loop
    // and the parent waiting for its answer.
    while (import->m_restored < kKillAfter) {
        if (!import->IsRunning())
            return 'D';
        std::this_thread::yield();
    }
    return 'r';
}

// A console killed during an import leaves a server that passes its check, and each object
// it holds is whole.
TEST(VThreadArchiveImportKilledTest, AKilledImportLeavesTheServerWhole)
{
    kez::test::TestServerRoot root("naming");
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
    const std::filesystem::path archive = kez::test::TestEnvironment::MakeTempDir("import-killed") / "studio.kza";
    // The child reports the source's files through a file, as it holds no other channel back.
    const std::filesystem::path list = archive.parent_path() / "files.txt";
    {
        kez::test::SteppedChild child(2, [&](int) {
            std::vector<CUUID> files;
            const char answer = ImportUntilKilled(archive, files);
            // Written whatever letter came back, and closed before that letter is returned, so the
            // parent finds a complete list once it has the answer.
            std::FILE* out = std::fopen(list.string().c_str(), "w");
            for (const CUUID& uuid : files)
                std::fprintf(out, "%s\n", uuid.ToString().c_str());
            std::fclose(out);
            return answer;
        });
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.Ask(), 'r');
        // SIGKILL cannot be caught: no destructor, logout or flush of the child runs, which is the
        // state the server has to cope with.
        ASSERT_EQ(::kill(child.Pid(), SIGKILL), 0);
        child.Finish();
    }

    auto target = Connect(kServer);
    std::shared_ptr<engine::IServerEngine> server;
    engine::SessionId session = 0;
    ASSERT_TRUE(target->GetEngineSession(server, session));
    std::vector<std::string> faults;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(server->CheckIntegrity(session, faults, error)) << error.GetText();
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());

    auto source = Connect(kSource);
    std::vector<CUUID> files;
    std::FILE* in = std::fopen(list.string().c_str(), "r");
    ASSERT_NE(in, nullptr);
    char line[64];
    // fgets keeps the line end, so the last character is cut off before the id is parsed.
    while (std::fgets(line, sizeof line, in) != nullptr)
        files.emplace_back(std::string(line, std::strlen(line) - 1));
    std::fclose(in);
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kFiles));
    int present = 0;
    for (const CUUID& uuid : files) {
        // Type 0 means that the import had not brought this file yet. That is allowed after a
        // kill; a file that is there with other content is not.
        if (target->GetTypeEx(uuid) == 0)
            continue;
        ++present;
        EXPECT_EQ(target->GetCheckSum(uuid).ToUInt64(), source->GetCheckSum(uuid).ToUInt64()) << uuid.ToString();
    }
    // The folder counts among the restored objects.
    EXPECT_GE(present, kKillAfter - 1);
    // With all 120 files present the import would have been over before the signal, and the test
    // would say nothing about a kill.
    EXPECT_LT(present, kFiles) << "killed during the import";
}

} // namespace
