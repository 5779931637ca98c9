// Source notes: deltas and xdelta notes, operand widths and widening, the
// buffer's growth, the limits, and try notes.
#include "jsasm.h"

#include <vector>

#include "jscntxt.h"
#include "jssrcnote.h"

namespace {

// Drives the note routines on a hand-made generator whose bytecode is never run; only the distance
// of cg.next from cg.base matters. Creating a note appends bytes to cg.notes, and setting an
// operand later may widen it and shift what follows. Tests therefore keep note indexes across
// calls, and compare raw bytes or read operands back. The finishing calls hand over a buffer that
// the test then frees itself.
class SrcNotes : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        // Zeroing gives no note buffer, a last note offset of 0 and a try count of 0, which the
        // tests rely on as their start.
        memset(&cg, 0, sizeof cg);
        // base, next and limit point into this vector, so it must not be resized afterwards.
        code.resize(4096);
        cg.base = cg.next = code.data();
        cg.limit = cg.base + code.size();
        mark = PR_ARENA_MARK(&cx->tempPool);
    }
    void TearDown() override
    {
        // Notes and pool are given back before the base TearDown, while cx can still be used.
        DropNotes();
        PR_ARENA_RELEASE(&cx->tempPool, (char *)mark);
        JSTest::TearDown();
    }
    /* Frees the note buffer, as a generator's reset does. */
    void DropNotes()
    {
        JS_free(cx, cg.notes);
        // Clearing the pointer along with the counts keeps TearDown from freeing the buffer twice
        // and makes the next note start at index 0.
        cg.notes = nullptr;
        cg.noteCount = cg.noteLimit = 0;
    }
    /* Moves the bytecode offset to off. */
    void At(uint32 off) { cg.next = cg.base + off; }
    std::vector<uint8> Bytes() const
    {
        return std::vector<uint8>(cg.notes, cg.notes + cg.noteCount);
    }

    JSCodeGenerator cg;
    std::vector<jsbytecode> code;
    void *mark = nullptr;
};

TEST_F(SrcNotes, DeltasAboveSevenTakeXdeltaNotes)
{
    // A note byte holds the type above a three-bit delta, so 7 is the largest that fits. An xdelta
    // byte carries up to 63: 200 becomes 63 + 63 + 63 + 11, and the note itself then has delta 0.
    const struct {
        uint32 distance;
        std::vector<uint8> bytes;
    } cases[] = {
        {7, {SRC_IF << 3 | 7}},
        {8, {0xC0 | 8, SRC_IF << 3}},
        {63, {0xC0 | 63, SRC_IF << 3}},
        {200, {0xC0 | 63, 0xC0 | 63, 0xC0 | 63, 0xC0 | 11, SRC_IF << 3}},
    };
    for (const auto &c : cases) {
        DropNotes();
        cg.lastNoteOffset = 1000;
        At(1000 + c.distance);
        int32 index = js_NewSrcNote(cx, &cg, SRC_IF);
        EXPECT_EQ(Bytes(), c.bytes) << c.distance;
        EXPECT_EQ(index, (int32)c.bytes.size() - 1);  // the index of the note itself
        EXPECT_EQ(cg.lastNoteOffset, 1000 + c.distance);
    }
}

TEST_F(SrcNotes, OperandsWidenInPlace)
{
    int32 first = js_NewSrcNote(cx, &cg, SRC_FOR);  // three operands
    At(3);
    int32 second = js_NewSrcNote2(cx, &cg, SRC_SETLINE, 9);
    ASSERT_EQ(first, 0);
    // The first note takes one byte plus three one-byte operands, so the second starts at index 4.
    ASSERT_EQ(second, 4);

    // 127 is the largest one-byte operand, so nothing moves.
    ASSERT_TRUE(js_SetSrcNoteOffset(cx, &cg, first, 1, 127));
    EXPECT_EQ(Bytes(), (std::vector<uint8>{SRC_FOR << 3, 0, 127, 0, SRC_SETLINE << 3 | 3, 9}));

    // 128 needs the three-byte form, marked by the high bit of its first byte. The buffer grows by
    // two bytes and the operands and notes behind it shift.
    ASSERT_TRUE(js_SetSrcNoteOffset(cx, &cg, first, 1, 128));
    EXPECT_EQ(Bytes(), (std::vector<uint8>{SRC_FOR << 3, 0, 0x80, 0x00, 0x80, 0,
                                           SRC_SETLINE << 3 | 3, 9}));
    ASSERT_TRUE(js_SetSrcNoteOffset(cx, &cg, first, 2, 32768));
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes, 0), 0);
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes, 1), 128);
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes, 2), 32768);
    // Operand 2 starts at 5: one note byte, one byte for operand 0 and three for operand 1.
    EXPECT_EQ(std::vector<uint8>(cg.notes + 5, cg.notes + 8),
              (std::vector<uint8>{0x80, 0x80, 0x00}));
    EXPECT_EQ(js_SrcNoteLength(cg.notes), 8u);
    // The note after the widened one moved by four bytes and reads the same.
    jssrcnote *sn = cg.notes + js_SrcNoteLength(cg.notes);
    EXPECT_EQ(SN_TYPE(sn), SRC_SETLINE);
    EXPECT_EQ(SN_DELTA(sn), 3);
    EXPECT_EQ(js_GetSrcNoteOffset(sn, 0), 9);

    // Widening operand 0 last moves both operands already widened; operand 2 must still read
    // 32768.
    ASSERT_TRUE(js_SetSrcNoteOffset(cx, &cg, first, 0, SN_MAX_OPERAND));
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes, 0), SN_MAX_OPERAND);
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes, 2), 32768);
}

TEST_F(SrcNotes, ALabelIndexOf200TakesThreeBytes)
{
    int32 index = js_NewSrcNote2(cx, &cg, SRC_LABEL, 200);
    EXPECT_EQ(Bytes(), (std::vector<uint8>{SRC_LABEL << 3, 0x80, 0x00, 200}));
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes + index, 0), 200);
    EXPECT_EQ(js_SrcNoteLength(cg.notes + index), 4u);
}

TEST_F(SrcNotes, TheBufferGrowsAcrossWidening)
{
    // 63 one-byte notes, then a widening that crosses the first chunk.
    for (int i = 0; i < 62; i++)
        ASSERT_EQ(js_NewSrcNote(cx, &cg, SRC_NEWLINE), i);
    int32 label = js_NewSrcNote(cx, &cg, SRC_LABEL);  // bytes 62 and 63
    ASSERT_EQ(label, 62);
    ASSERT_EQ(cg.noteCount, 64);
    js_NewSrcNote(cx, &cg, SRC_PAREN);
    ASSERT_TRUE(js_SetSrcNoteOffset(cx, &cg, label, 0, 1000));
    // The 64 bytes plus the SRC_PAREN note make 65, and widening the label adds two, which moves
    // SRC_PAREN from 64 to 66.
    EXPECT_EQ(cg.noteCount, 67);
    EXPECT_EQ(js_GetSrcNoteOffset(cg.notes + label, 0), 1000);
    EXPECT_EQ(SN_TYPE(cg.notes + 66), SRC_PAREN);
    for (int i = 0; i < 62; i++)
        EXPECT_EQ(SN_TYPE(cg.notes + i), SRC_NEWLINE) << i;

    jssrcnote *notes = js_FinishTakingSrcNotes(cx, &cg);
    ASSERT_NE(notes, nullptr);
    // A zero byte follows the 67 counted ones and ends the list.
    EXPECT_EQ(notes[67], 0);
    EXPECT_EQ(js_GetSrcNoteOffset(notes + label, 0), 1000);
    // The generator lets go of its buffer, so the returned notes are the caller's to free.
    EXPECT_EQ(cg.notes, nullptr);
    EXPECT_EQ(cg.noteCount, 0);
    JS_free(cx, notes);
}

TEST_F(SrcNotes, LimitsReportTheInnermostStatement)
{
    int32 index = js_NewSrcNote(cx, &cg, SRC_SWITCH);
    // No statement is open yet, so the message names the script; once topStmt is set, it names the
    // loop.
    EXPECT_FALSE(js_SetSrcNoteOffset(cx, &cg, index, 0, SN_MAX_OPERAND + 1));
    EXPECT_EQ(js_test_errors.back(), "script too large");

    JSStmtInfo loop = {STMT_FOR_LOOP, 0, 0, 0, 0, nullptr, nullptr};
    cg.treeContext.topStmt = &loop;
    EXPECT_FALSE(js_SetSrcNoteOffset(cx, &cg, index, 0, -1));
    EXPECT_EQ(js_test_errors.back(), "for loop too large");

    // Note indexes are positive 32-bit numbers.
    uint32 written = cg.noteCount;
    // Pretends the buffer is at the index limit without allocating it. The real count is put back
    // afterwards.
    cg.noteCount = 0x7FFFFFFF;
    EXPECT_EQ(js_NewSrcNote(cx, &cg, SRC_NULL), -1);
    EXPECT_EQ(js_test_errors.back(), "for loop too large");
    cg.noteCount = written;
}

/* A long script's notes pass 64 KB, each index and operand intact. */
TEST_F(SrcNotes, NotesPassSixtyFourKilobytes)
{
    // Each label takes four bytes, one for the note and three for its operand, so 40000 of them
    // fill 160000 bytes.
    const int32 count = 40000;
    std::vector<int32> labels;
    for (int32 i = 0; i < count; i++) {
        int32 index = js_NewSrcNote2(cx, &cg, SRC_LABEL, 1000 + i);  // three-byte operands
        ASSERT_GE(index, 0) << i;
        labels.push_back(index);
    }
    EXPECT_EQ(cg.noteCount, (uint32)count * 4);
    for (int32 i = 0; i < count; i += 997)
        EXPECT_EQ(js_GetSrcNoteOffset(cg.notes + labels[i], 0), 1000 + i) << i;
    jssrcnote *notes = js_FinishTakingSrcNotes(cx, &cg);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes[count * 4], 0);
    EXPECT_EQ(js_GetSrcNoteOffset(notes + labels[count - 1], 0), 1000 + count - 1);
    JS_free(cx, notes);
}

TEST_F(SrcNotes, TryNotes)
{
    // Starts as a non-null dummy, so the null seen below must have been stored by the finishing
    // call.
    JSTryNote *tn = (JSTryNote *)1;
    ASSERT_TRUE(js_AllocTryNotes(cx, &cg));
    ASSERT_TRUE(js_FinishTakingTryNotes(cx, &cg, &tn));
    EXPECT_EQ(tn, nullptr);  // every script of this engine

    cg.treeContext.tryCount = 1;
    ASSERT_TRUE(js_AllocTryNotes(cx, &cg));
    // Room for two 16-byte entries: the one counted in tryCount and an all-zero one that ends the
    // list.
    EXPECT_EQ((char *)cg.tryLimit - (char *)cg.tryBase, 32);
    js_NewTryNote(cx, &cg, 1, 2, 3, 4);
    ASSERT_TRUE(js_FinishTakingTryNotes(cx, &cg, &tn));
    ASSERT_NE(tn, nullptr);
    EXPECT_EQ(tn[0].values[0], 1);
    EXPECT_EQ(tn[0].values[3], 4);
    EXPECT_EQ(tn[1].values[0], 0);
    EXPECT_EQ(tn[1].values[3], 0);
    JS_free(cx, tn);
}

}  // namespace
