// DeleteFileW asks its session (OnDeleteFile) before it deletes, and the answer decides.

#include "FilePoolFixture.h"

#include "base/platform/engineapi/EngineError.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kez::test {
namespace {

using kez::engine::EngineError;

// A session that records the library's questions and answers each with one answer.
class CAskedSession : public CKezDbI
{
public:
    // The test sets this before a delete; the callback returns it unchanged, so one session serves
    // cases with different answers.
    eOnDeleteFile m_answer = eOnDeleteFileDefault;
    std::vector<DELETEFILEINFO> m_asked;
    // Gets an entry for every question, even one without info, while m_asked only gets those with
    // info.
    std::vector<std::thread::id> m_threads;

protected:
    eOnDeleteFile OnDeleteFile(const DELETEFILEINFO* info) override
    {
        m_threads.push_back(std::this_thread::get_id());
        if (info != nullptr)
            m_asked.push_back(*info);
        // Returned inside the call, so DeleteFileW can act on it at once.
        return m_answer;
    }
};

class DeleteQuestionTest : public FilePoolFixture
{
protected:
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the session would be opened on a half-made pool.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_session.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(m_session);
        ASSERT_TRUE(m_session.Login("Administrator", kAdminPassword)) << Describe(m_session);
    }

    // Separate from the fixture's m_db, through which the test looks up whether the object is
    // still listed.
    CAskedSession m_session;
};

TEST_F(DeleteQuestionTest, EachDeleteAsksAboutItsObjectAndTheAnswerDecides)
{
    struct SCase
    {
        const char* name;
        eOnDeleteFile answer;
        // A path deletes by path; otherwise by the object and folder.
        const char* path;
        CUUID object;
        CUUID folder;
        // Where the object is listed, and under which name.
        CUUID parent;
        const char* listed;
        bool deleted;
    };
    // The cases share one pool and run in order. Those that really delete take single files, and
    // the folders and the project are only refused, so later cases still find their objects.
    const std::vector<SCase> cases = {
        {"a file by its UUID, default answer", eOnDeleteFileDefault, nullptr, m_scene, CUUID(), m_show, "scene.scn",
         true},
        {"a file out of its folder, delete", eOnDeleteFileDelete, nullptr, m_image, m_show, m_show, "wood.png", true},
        {"a folder by its path, skip", eOnDeleteFileSkip, "/Empty", m_empty, CUUID(), CUUID(), "Empty", false},
        {"a project out of its folder by its path, cancel", eOnDeleteFileCancel, "/Assets/Show", m_show, m_assets,
         m_assets, "Show", false},
        {"a folder by its UUID, cancel", eOnDeleteFileCancel, nullptr, m_assets, CUUID(), CUUID(), "Assets", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_session.m_answer = c.answer;
        m_session.m_asked.clear();
        m_session.m_threads.clear();
        m_session.ClearLastError();
        const int result =
            c.path != nullptr ? m_session.DeleteFileW(c.path, 0) : m_session.DeleteFileW(c.object, c.folder, 0);
        // Must stop the test here, as the next lines read element 0 of both vectors.
        ASSERT_EQ(m_session.m_asked.size(), 1u);
        const DELETEFILEINFO& info = m_session.m_asked[0];
        EXPECT_EQ(info.object, c.object);
        // A delete by path reports the parent the path leads to: "/Assets/Show" gives m_assets. A
        // delete by object reports the folder exactly as passed, so scene.scn with a null folder
        // gives null although it is listed in m_show.
        EXPECT_EQ(info.folder, c.path != nullptr ? c.parent : c.folder);
        EXPECT_EQ(info.path, c.path != nullptr ? c.path : "");
        EXPECT_EQ(info.flags, 0);
        EXPECT_EQ(m_session.m_threads[0], std::this_thread::get_id()) << "asked inside the call";
        // A null parent stands for the top level, where "/Empty" and "Assets" are listed.
        const bool listed = !m_db.GetUuid(c.parent, c.listed).IsNull();
        if (c.deleted) {
            EXPECT_NE(result, 0) << Describe(m_session);
            EXPECT_FALSE(listed);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(m_session.GetLastError(), EngineError::errCantDeleteFile);
            EXPECT_TRUE(listed);
        }
    }
}

TEST_F(DeleteQuestionTest, ADeleteThatCannotNameItsObjectAsksNothing)
{
    // With this answer a question asked by mistake would let the delete go on, so the zeros below
    // come from the object not being found.
    m_session.m_answer = eOnDeleteFileDelete;
    EXPECT_EQ(m_session.DeleteFileW(CUUID(), nullptr, 0), 0);
    EXPECT_EQ(m_session.DeleteFileW("/Assets/None", 0), 0);
    EXPECT_EQ(m_session.DeleteFileW("/", 0), 0);
    EXPECT_EQ(m_session.DeleteFileW(nullptr, 0), 0);
    EXPECT_TRUE(m_session.m_asked.empty());
}

} // namespace
} // namespace kez::test
