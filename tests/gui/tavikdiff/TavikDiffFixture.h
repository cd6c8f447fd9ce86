#pragma once

// The Tavik differences window over two embedded servers "Left" and "Right" on the offscreen
// platform: the application with its fake main frame, the console's connections logged in
// (as the Administrator, group 1, unless a case asks for the plain user "paul") and attached,
// the window's messages registered, and a little Tavik data written through kez::tavik that
// differs between the servers (see the k* constants):
//   tvk_ElementKind   equal on both (1 "Template", 2 "Concept", 3 "Variant", 4 "Kind 4");
//   tvk_DataElement   elements 1 to 3 on both, 3 named otherwise on the right,
//                     4 only on the left, 5 only on the right;
//   tvk_ElementLink   (1, 2) on both, (1, 3) only on the left;
//   tvk_Sequence      "ElementID" 4 on the left, 5 on the right.
// Each server also has a writer session of the Administrator of its own (`writer`), to change
// the Tavik tables behind the window's back. Message boxes are answered by `boxes` (queue the
// answers before the box comes; the default answer is the box's own default button). Error
// reports are recorded; Reports() lists them. Every case starts without a saved layout.
//
//   class MyTest : public kez::tavikdiff::test::TavikDiffTest {};
//   TEST_F(MyTest, Opens) { CVTavikDiffFrame* frame = Open(); ASSERT_NE(frame, nullptr); ... }
//
// A case for the plain user sets `administrator = false` in its fixture's constructor.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/tavik/TavikSource.h"
#include "base/servers/KezDbServer.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "gui/tavikdiff/VTavikDiffTablesView.h"
#include "gui/tavikdiff/VTavikDiffView.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kez::tavikdiff::test {

// The fixture's data: element ids and the sequence's values.
inline constexpr std::int32_t kElementChanged = 3;
inline constexpr std::int32_t kElementOnlyLeft = 4;
inline constexpr std::int32_t kElementOnlyRight = 5;
inline constexpr const char* kChangedNameLeft = "Blue";
inline constexpr const char* kChangedNameRight = "Blue, renamed";
inline constexpr const char* kSequenceName = "ElementID";
inline constexpr std::int64_t kSequenceLeft = 4;
inline constexpr std::int64_t kSequenceRight = 5;
// The plain user of the non-administrator cases (group "Artists").
inline constexpr const char* kPaulPassword = "Paul-Passw0rd!";

// The compared tables' ids.
CUUID KindsTableId();
CUUID ElementsTableId();
CUUID LinksTableId();
CUUID SequencesTableId();

class TavikDiffTest : public kez::test::ShellAppTest
{
protected:
    struct SServer
    {
        explicit SServer(std::string serverName) : name(std::move(serverName)) {}
        std::string name;
        // The console's connection, registered and attached under id.
        std::unique_ptr<CKezDbServer> connection;
        std::uint16_t id = 0;
        // The Administrator's own session for changes behind the window's back.
        CKezDbI writer;
    };

    void SetUp() override;
    void TearDown() override;

    // Opens the window through CVTavikDiffFrame::Display (null: the main window as parent)
    // and runs the event loop once; the open window or null.
    CVTavikDiffFrame* Open(CWnd* parent = nullptr);
    // The open window and its views; null when missing.
    static CVTavikDiffFrame* Frame();
    static CVTavikDiffOverviewView* Overview();
    static CVTavikDiffTablesView* Tables(bool left);
    static CVTavikDiffView* Tabs();
    // Chooses Left and Right in the overview view's server boxes.
    void SelectServers();
    // Chooses the servers and runs the overview view's comparison to its end: the tables
    // lists hold both servers' tables and the view its own connections afterwards.
    void Compare();

    // Runs the event loop and the application's idle passes until the condition holds.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Runs the event loop briefly (posted messages, timers due now).
    void Pump();

    // Writes (RQL REP under the keyed row UUID) or deletes a row through the server's writer.
    template <class Row> void Write(SServer& server, const Row& row)
    {
        kez::tavik::CServerTables tables(server.writer);
        ASSERT_TRUE(tables.Write(row)) << Narrow(tables.Error());
    }
    void DeleteElement(SServer& server, std::int32_t elementId);

    // The headers of the error reports made so far, one a line.
    static std::string Reports();
    static std::string Narrow(const std::wstring& text);

    // Set before SetUp: the console logs in as "paul" (not an administrator) on both servers.
    bool administrator = true;

    kez::test::TestServerRoot root{"tavikdiff"};
    SServer left{std::string("Left")};
    SServer right{std::string("Right")};

private:
    void CreateServer(SServer& server);
    void WriteData(SServer& server, bool isLeft);
    void Attach(SServer& server);
};

} // namespace kez::tavikdiff::test
