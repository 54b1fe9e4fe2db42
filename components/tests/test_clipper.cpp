/*
 * Tests small text helpers that read numbers, pad, trim and repeat strings. They are called
 * directly with literals and share no state between tests. The edge cases matter most: text that
 * is not a whole number gives 0, widths and counts of zero or less give an empty string, and
 * blanks means the space character, not tabs.
 */
#include "qor/Clipper.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace qor;

TEST(Clipper, ValReadsWholeNumbersOnly)
{
    // Leading spaces are accepted but trailing ones are not. One past either end of the 32-bit
    // range gives 0 instead of wrapping, and the lowest value is written as a subtraction because
    // 2147483648 does not fit an int literal.
    struct Case
    {
        const char16_t *text;
        qint32 value;
    } cases[] = {
        {u"123", 123},       {u"  42", 42},         {u"-17", -17},          {u"+8", 8},
        {u" -0", 0},         {u"", 0},              {u"   ", 0},            {u"12a", 0},
        {u"12 ", 0},         {u"1.5", 0},           {u"1,5", 0},            {u"-", 0},
        {u"- 5", 0},         {u"\t5", 0},           {u"2147483647", 2147483647},
        {u"2147483648", 0},  {u"-2147483648", -2147483647 - 1},             {u"99999999999999999999", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Val(QString::fromUtf16(c.text)), c.value) << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

TEST(Clipper, PadCutsOrFillsToTheWidth)
{
    const QString abc = u"abc"_s;
    // PadR keeps the left end when it cuts, PadL the right end.
    EXPECT_EQ(PadR(abc, 2), u"ab"_s);
    EXPECT_EQ(PadL(abc, 2), u"bc"_s);
    EXPECT_EQ(PadR(abc, 3), abc);
    EXPECT_EQ(PadL(abc, 3), abc);
    EXPECT_EQ(PadR(u"ab"_s, 5, u'*'), u"ab***"_s);
    EXPECT_EQ(PadR(u"ab"_s, 5), u"ab   "_s);
    // A null fill character counts as a space.
    EXPECT_EQ(PadR(u"ab"_s, 5, QChar()), u"ab   "_s);
    EXPECT_EQ(PadL(u"ab"_s, 5, u'0'), u"000ab"_s);
    EXPECT_EQ(PadL(u"ab"_s, 5), u"   ab"_s);
    EXPECT_EQ(PadR(abc, 0), QString());
    EXPECT_EQ(PadL(abc, -3), QString());
    EXPECT_EQ(PadR(QString(), 2, u'x'), u"xx"_s);
}

TEST(Clipper, StrzeroKeepsTheLastDigitsAndTheSignInFront)
{
    // The number is padded and cut as text, sign included: -5 in width 4 becomes "00-5", and -123
    // in width 3 loses its sign.
    struct Case
    {
        qint64 value;
        int width;
        const char16_t *text;
    } cases[] = {
        {123, 2, u"23"}, {-5, 4, u"00-5"}, {7, 3, u"007"}, {0, 2, u"00"}, {123, 3, u"123"},
        {-123, 3, u"123"}, {42, 0, u""}, {20251231, 8, u"20251231"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Strzero(c.value, c.width), QString::fromUtf16(c.text)) << c.value << ' ' << c.width;
}

TEST(Clipper, BlanksAreSpacesOnly)
{
    EXPECT_TRUE(Empty(QString()));
    EXPECT_TRUE(Empty(u"   "_s));
    EXPECT_FALSE(Empty(u"\t"_s));
    EXPECT_FALSE(Empty(u" x "_s));
    EXPECT_EQ(RTrim(u"  a b  "_s), u"  a b"_s);
    EXPECT_EQ(RTrim(u"   "_s), QString());
    EXPECT_EQ(AllTrim(u"  a b  "_s), u"a b"_s);
    EXPECT_EQ(AllTrim(u"\ta\t"_s), u"\ta\t"_s);
    // Counts characters; in UTF-8 this word has 6 bytes.
    EXPECT_EQ(Len(u"ação"_s), 4);
}

TEST(Clipper, SpaceAndReplicateRepeat)
{
    EXPECT_EQ(Space(3), u"   "_s);
    EXPECT_EQ(Space(0), QString());
    EXPECT_EQ(Space(-2), QString());
    EXPECT_EQ(Replicate(u"ab"_s, 3), u"ababab"_s);
    EXPECT_EQ(Replicate(u"ab"_s, -1), QString());
}
