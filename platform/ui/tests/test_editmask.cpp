#include "vireo/ui/EditMask.h"
#include "vireo/ui/TextFilter.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using vireo::ui::CharCase;
using vireo::ui::EditMask;
using vireo::ui::TextFilter;

TEST(EditMask, TranslatesTheDesktopNotation)
{
    struct Case
    {
        const char16_t *mask;
        const char16_t *qt;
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
    const EditMask cnpj(QStringLiteral("99\\.999\\.999\\/9999\\-99;0; "));
    EXPECT_EQ(cnpj.length(), 18);
    EXPECT_EQ(cnpj.valueFromText(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    EXPECT_EQ(cnpj.textFromValue(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(cnpj.valueFromText(QStringLiteral("  .   .   /    -  ")), QString());
    // "9" is an optional digit: any part of the number is complete; "0" requires one.
    EXPECT_TRUE(cnpj.isComplete(QStringLiteral("11.222.3  /    -  ")));
    const EditMask required(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"));
    EXPECT_FALSE(required.isComplete(QStringLiteral("11.222.3__/____-__")));
    EXPECT_TRUE(required.isComplete(QStringLiteral("11.222.333/0001-81")));

    const EditMask date(QStringLiteral("00/00/0000;1;_"));
    EXPECT_EQ(date.valueFromText(QStringLiteral("01/02/2024")), QStringLiteral("01/02/2024"));
    EXPECT_EQ(date.textFromValue(QStringLiteral("01/02/2024")), QStringLiteral("01/02/2024"));
    EXPECT_EQ(date.valueFromText(QStringLiteral("01/0_/____")), QStringLiteral("01/0 /"));

    // The text QLineEdit shows for a stored value reads back as that value.
    QLineEdit edit;
    edit.setInputMask(cnpj.inputMask());
    edit.setText(cnpj.textFromValue(QStringLiteral("98765432000110")));
    EXPECT_EQ(cnpj.valueFromText(edit.displayText()), QStringLiteral("98765432000110"));
    edit.setText(cnpj.textFromValue(QString()));
    EXPECT_EQ(cnpj.valueFromText(edit.displayText()), QString());
    edit.setInputMask(required.inputMask());
    edit.setText(required.textFromValue(QStringLiteral("1122")));
    EXPECT_FALSE(edit.hasAcceptableInput());
    EXPECT_FALSE(required.isComplete(edit.displayText()));
    EXPECT_EQ(required.valueFromText(edit.displayText()), QStringLiteral("1122"));
}

TEST(TextFilter, CaseAllowedCharactersAndLength)
{
    TextFilter f;
    f.setCharCase(CharCase::Upper);
    QString t = QStringLiteral("ação");
    EXPECT_TRUE(f.filter(t));
    EXPECT_EQ(t, QStringLiteral("AÇÃO"));

    f.setCharCase(CharCase::Normal);
    f.setAllowedCharacters(QStringLiteral("0123456789()-"));
    t = QStringLiteral("(41) 3333-4444");
    EXPECT_FALSE(f.filter(t)); // the blank is not allowed
    t = QStringLiteral("(41)3333-4444");
    EXPECT_TRUE(f.filter(t));

    f.setPredicate([](QChar c) { return c.isDigit(); });
    EXPECT_FALSE(f.accepts(u'('));
    f.setMaxLength(3);
    t = QStringLiteral("1234");
    EXPECT_FALSE(f.filter(t));
    EXPECT_EQ(t, QStringLiteral("1234"));
}
