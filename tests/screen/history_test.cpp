#include <gtest/gtest.h>

#include "screen/logic/history.h"

namespace zv::screen {
namespace {

History::Bytes Picture(uint8_t tag, size_t size = 10) {
    return History::Bytes(size, tag);
}

uint8_t Tag(const History::Bytes* b) {
    return b ? (*b)[0] : 0;
}

TEST(HistoryTest, UndoAndRedoWalkTheSnapshotsAndStopAtTheEnds) {
    History h(1 << 20);
    h.Reset(Picture(1));
    EXPECT_EQ(h.Redo(), nullptr);  // nothing undone: no change
    EXPECT_EQ(h.count(), 1);
    h.Push(Picture(2));
    h.Push(Picture(3));
    EXPECT_EQ(h.redoLimit(), 3);
    EXPECT_EQ(Tag(h.Undo()), 2);
    EXPECT_EQ(Tag(h.Undo()), 1);
    EXPECT_EQ(h.Undo(), nullptr);  // past the first: back to selecting, count 1
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(Tag(h.Redo()), 2);
    EXPECT_EQ(Tag(h.Redo()), 3);
    EXPECT_EQ(h.Redo(), nullptr);
    EXPECT_EQ(h.count(), 3);
    // A new snapshot after an undo drops the later ones.
    h.Undo();
    h.Push(Picture(4));
    EXPECT_EQ(h.redoLimit(), 3);
    EXPECT_EQ(h.Redo(), nullptr);
    EXPECT_EQ(Tag(h.Undo()), 2);
    h.CutToFirst();
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(h.redoLimit(), 1);
    EXPECT_EQ(h.bytesHeld(), 10u);
}

TEST(HistoryTest, ManyStepsStayWithinTheBudgetKeepingFirstAndCurrent) {
    // The rule does not depend on the size; a small picture keeps the test quick.
    const size_t picture = 4096;
    History h(4 * picture);
    h.Reset(Picture(1, picture));
    for (int i = 0; i < 1000; ++i) {
        h.Push(Picture(static_cast<uint8_t>(2 + i % 200), picture));
        ASSERT_LE(h.bytesHeld(), 4 * picture);
    }
    EXPECT_EQ(h.count(), 1001);
    EXPECT_TRUE(h.Holds(1));
    EXPECT_TRUE(h.Holds(1001));
    EXPECT_FALSE(h.Holds(2));
    // Undo steps over the dropped ones, down to the frozen screen and then past it.
    int steps = 0;
    while (h.Undo() != nullptr) {
        ++steps;
    }
    EXPECT_EQ(steps, 3);  // 1000, 999, then snapshot 1
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(Tag(h.Redo()), 2 + 997 % 200);  // snapshot 999, the oldest kept
    EXPECT_EQ(h.count(), 999);
    for (int i = 0; i < 1000; ++i) {
        h.Undo();
        h.Redo();
    }
    EXPECT_LE(h.bytesHeld(), 4 * picture);
}

}  // namespace
}  // namespace zv::screen
