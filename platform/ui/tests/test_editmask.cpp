/*
 * Checks how a desktop-style edit mask becomes a Qt input mask, how the text shown under a mask
 * converts to the stored value and back, and how typed text is filtered. One EditMask serves both
 * directions of the conversion. Part of the check goes through a real QLineEdit, so the
 * conversions must agree with what Qt itself displays. The filter checks change one TextFilter
 * step by step.
 */
#include "vireo/ui/EditMask.h"
#include "vireo/ui/TextFilter.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::ui::CharCase;
using vireo::ui::EditMask;
using vireo::ui::TextFilter;

TEST(EditMask, TranslatesTheDesktopNotation)
{
    struct Case
    {
        const char16_t *mask;
        const char16_t *qt;
        // Taken from the mask's middle part: 1 keeps the literals in the value, 0 drops them, so a
        // date is stored with its slashes but a number without its dots.
        bool saveLiterals;
    } cases[] = {
        {u"99\\.999\\.999\\/9999\\-99;0; ", u"00.000.000/0000-00; ", false},
        {u"000\\.000\\.000\\-00;0;_", u"999.999.999-99;_", false},
        {u"00/00/0000;1;_", u"99/99/9999;_", true},
        {u">LL-0000;1;*", u">AA-9999;*", true},
        {u"(00) 0000-0000;0;_", u"(99) 9999-9999;_", false},
        // Literals that are Qt's own codes get their backslash.
        {u"\\A\\N-0;1;_", u"\\A\\N-9;_", true},
    };
    for (const Case &c : cases) {
        const EditMask m{QString::fromUtf16(c.mask)};
        EXPECT_EQ(m.inputMask(), QString::fromUtf16(c.qt)) << QString::fromUtf16(c.mask).toStdString();
        EXPECT_EQ(m.saveLiterals(), c.saveLiterals);
    }
    EXPECT_TRUE(EditMask(QString()).isEmpty());
}

TEST(EditMask, ValueOfTheTextShownAndBack)
{
    const EditMask cnpj(u"99\\.999\\.999\\/9999\\-99;0; "_s);
    EXPECT_EQ(cnpj.length(), 18);
    EXPECT_EQ(cnpj.valueFromText(u"11.222.333/0001-81"_s), u"11222333000181"_s);
    EXPECT_EQ(cnpj.textFromValue(u"11222333000181"_s), u"11.222.333/0001-81"_s);
    EXPECT_EQ(cnpj.valueFromText(u"  .   .   /    -  "_s), QString());
    // "9" is an optional digit: any part of the number is complete; "0" requires one.
    EXPECT_TRUE(cnpj.isComplete(u"11.222.3  /    -  "_s));
    const EditMask required(u"00\\.000\\.000\\/0000\\-00;0;_"_s);
    EXPECT_FALSE(required.isComplete(u"11.222.3__/____-__"_s));
    EXPECT_TRUE(required.isComplete(u"11.222.333/0001-81"_s));

    const EditMask date(u"00/00/0000;1;_"_s);
    EXPECT_EQ(date.valueFromText(u"01/02/2024"_s), u"01/02/2024"_s);
    EXPECT_EQ(date.textFromValue(u"01/02/2024"_s), u"01/02/2024"_s);
    // A blank inside the text holds its place as a space and trailing blanks go: the month's
    // missing digit stays as a gap, while the empty year leaves just the slash before it.
    EXPECT_EQ(date.valueFromText(u"01/0_/____"_s), u"01/0 /"_s);

    // The text QLineEdit shows for a stored value reads back as that value.
    QLineEdit edit;
    edit.setInputMask(cnpj.inputMask());
    edit.setText(cnpj.textFromValue(u"98765432000110"_s));
    EXPECT_EQ(cnpj.valueFromText(edit.displayText()), u"98765432000110"_s);
    edit.setText(cnpj.textFromValue(QString()));
    EXPECT_EQ(cnpj.valueFromText(edit.displayText()), QString());
    edit.setInputMask(required.inputMask());
    edit.setText(required.textFromValue(u"1122"_s));
    EXPECT_FALSE(edit.hasAcceptableInput());
    EXPECT_FALSE(required.isComplete(edit.displayText()));
    // The four digits fill the first places, and the places left blank add nothing to the value.
    EXPECT_EQ(required.valueFromText(edit.displayText()), u"1122"_s);
}

TEST(TextFilter, CaseAllowedCharactersAndLength)
{
    TextFilter f;
    f.setCharCase(CharCase::Upper);
    QString t = u"ação"_s;
    EXPECT_TRUE(f.filter(t));
    EXPECT_EQ(t, u"AÇÃO"_s);

    f.setCharCase(CharCase::Normal);
    f.setAllowedCharacters(u"0123456789()-"_s);
    t = u"(41) 3333-4444"_s;
    EXPECT_FALSE(f.filter(t)); // the blank is not allowed
    t = u"(41)3333-4444"_s;
    EXPECT_TRUE(f.filter(t));

    f.setPredicate([](QChar c) { return c.isDigit(); });
    // The list set above includes '(', so it is the predicate that refuses it.
    EXPECT_FALSE(f.accepts(u'('));
    f.setMaxLength(3);
    t = u"1234"_s;
    EXPECT_FALSE(f.filter(t));
    // Text over the limit is refused whole: four characters against three, and nothing is cut off.
    EXPECT_EQ(t, u"1234"_s);
}
