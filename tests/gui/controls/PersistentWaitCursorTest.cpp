/*
 * Checks that persistent wait cursors are counted over the whole program and that the Qt override
 * cursor follows the count. Each object adds one to its own count and one to that of CWaitCursor,
 * while a plain CWaitCursor leaves the persistent count alone. The count changes at once on
 * whatever thread creates or ends the object; the visible cursor follows on the GUI thread.
 */
#include "gui/controls/PersistentWaitCursor.h"

#include "support/UiTestSupport.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Reports the arrow when no override is set, so callers can compare shapes without a null test.
Qt::CursorShape OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(PersistentWaitCursorTest, NestedCursorsCountDownToNone)
{
    ASSERT_EQ(CPersistentWaitCursor::GetActiveCount(), 0);
    EXPECT_FALSE(CPersistentWaitCursor::IsAnyActive());
    // Taken as a baseline, so the later checks measure only what this test adds.
    const int layerBefore = CWaitCursor::ActiveCount();
    {
        CPersistentWaitCursor outer;
        EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 1);
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        {
            // Held by pointer so that it can be ended in the middle of the block, while outer
            // still lives.
            auto inner = std::make_unique<CPersistentWaitCursor>();
            EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 2);
            EXPECT_EQ(CWaitCursor::ActiveCount(), layerBefore + 2);
            inner.reset();
            EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 1);
            EXPECT_TRUE(CPersistentWaitCursor::IsAnyActive());
            EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        }
        // A plain wait cursor is not a persistent one.
        CWaitCursor plain;
        EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 1);
    }
    // Both plain and outer ended with the block, so no override may remain.
    EXPECT_EQ(CPersistentWaitCursor::GetActiveCount(), 0);
    EXPECT_FALSE(CPersistentWaitCursor::IsAnyActive());
    EXPECT_EQ(CWaitCursor::ActiveCount(), layerBefore);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(PersistentWaitCursorTest, WorkerThreadCursorIsSeenEverywhere)
{
    // Created on one thread and destroyed on another, so the object must not depend on the thread
    // that made it.
    std::unique_ptr<CPersistentWaitCursor> cursor;
    std::thread worker([&] { cursor = std::make_unique<CPersistentWaitCursor>(); });
    worker.join();
    EXPECT_TRUE(CPersistentWaitCursor::IsAnyActive());
    // The cursor itself changes on the GUI thread once it gets there.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([] { return OverrideShape() == Qt::WaitCursor; }));
    std::thread ender([&] { cursor.reset(); });
    ender.join();
    // The count has dropped by the time the thread is joined, but removing the override still
    // needs the event loop to run.
    EXPECT_FALSE(CPersistentWaitCursor::IsAnyActive());
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([] { return QGuiApplication::overrideCursor() == nullptr; }));
}

} // namespace
