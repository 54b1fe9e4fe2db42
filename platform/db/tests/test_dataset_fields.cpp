/*
 * Checks how typed text becomes field values and how values become text again. The first three
 * tests use FormatSettings alone: number and date pictures for output, then strict parsing for
 * input, with a decimal comma unless the settings say otherwise. The FieldTextTest cases send text
 * through setText on an open in-memory DataSet and compare the stored value, asString and
 * displayText, then replace those conversions with events. The last test reads calculated and
 * lookup fields, whose values come from other fields of the same row.
 */
#include "vireo/db/DataSet.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/db/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

using namespace vireo::db;

TEST(FormatSettings, NumbersWithPictures)
{
    const FormatSettings fs;
    // Pictures are written with '.' for decimals and ',' for grouping, while the output takes its
    // separators from the settings. A comma groups wherever it stands, so ",0.00" turns 1234.5
    // into 1.234,50. Halves round away from zero: 2.5 under "0" gives 3. A second section receives
    // the magnitude without a minus sign, so -1.5 becomes (1,50). An empty picture keeps up to 15
    // significant digits.
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {",0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234.567, "-1.234,57"},
        {"#,##0.00", 2.345, "2,35"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"0.##", 2.5, "2,5"},
        {"0.##", 2, "2"},
        {"#.##", 0.5, ",5"},
        {"0", 2.5, "3"},
        {"000", 7, "007"},
        {"0.00;(0.00)", -1.5, "(1,50)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"\"R$ \"#,##0.00", 10, "R$ 10,00"},
        {"0.00 m2", 3.25, "3,25 m2"},
        {"", 12.5, "12,5"},
        {"", 1.0 / 3, "0,333333333333333"},
        {"", -7, "-7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fs.formatFloat(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
    // The same picture must follow other separators: only the output characters change, not how
    // the picture is read.
    FormatSettings dot;
    dot.decimalSeparator = u'.';
    dot.thousandSeparator = u',';
    EXPECT_EQ(dot.formatFloat(1234.5, u"#,##0.00"_s), u"1,234.50"_s);
}

TEST(FormatSettings, DatesWithPictures)
{
    const FormatSettings fs;
    // Day and month are single digits, so dd and d give different results, and minute 5 differs
    // from month 3, so reading the mm of hh:mm as a month would show 14:03.
    const QDateTime when(QDate(2007, 3, 9), QTime(14, 5, 7));
    struct Case
    {
        const char *format;
        const char *expected;
    } cases[] = {
        {"dd/mm/yyyy", "09/03/2007"},
        {"d/m/yy", "9/3/07"},
        {"dd/mm/yyyy hh:nn:ss", "09/03/2007 14:05:07"},
        {"hh:mm", "14:05"}, // m after h is minutes
        {"mmmm 'de' yyyy", "março de 2007"},
        {"ddd, dd mmm", "sex, 09 mar"},
        {"", "09/03/2007 14:05:07"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fs.formatDateTime(when, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected)) << c.format;
    // Without a picture a midnight time is left out, whereas the empty-picture case above prints
    // 14:05:07.
    EXPECT_EQ(fs.formatDateTime(QDateTime(QDate(2007, 3, 9), QTime(0, 0))), u"09/03/2007"_s);
    // The '/' in a picture stands for the date separator of the settings and is not copied
    // literally.
    FormatSettings dash;
    dash.dateSeparator = u'-';
    EXPECT_EQ(dash.formatDateTime(when, u"dd/mm/yyyy"_s), u"09-03-2007"_s);
}

TEST(FormatSettings, ReadsTypedNumbersAndDates)
{
    const FormatSettings fs;
    EXPECT_EQ(fs.parseFloat(u"1,5"_s), 1.5);
    EXPECT_EQ(fs.parseFloat(u" -2,25 "_s), -2.25);
    EXPECT_EQ(fs.parseFloat(u",5"_s), 0.5);
    EXPECT_EQ(fs.parseFloat(u"12"_s), 12.0);
    // Grouping is refused on input: 1.5 must not pass as 15, and 1.234,5 fails although
    // formatFloat writes numbers that way.
    for (const char *bad : {"1.5", "1.234,5", "abc", "", ",", "1,5x", "1e"})
        EXPECT_FALSE(fs.parseFloat(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(fs.parseInteger(u" 42 "_s), 42);
    EXPECT_FALSE(fs.parseInteger(u"4,2"_s));

    struct Case
    {
        const char *text;
        QDateTime expected; // invalid: refused
    } cases[] = {
        {"31/12/2024", QDateTime(QDate(2024, 12, 31), QTime(0, 0))},
        {"1/2/2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"29/02/2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"31/12/2024 10:30", QDateTime(QDate(2024, 12, 31), QTime(10, 30))},
        {"31/12/2024 10:30:15", QDateTime(QDate(2024, 12, 31), QTime(10, 30, 15))},
        {"29/02/2023", QDateTime()},
        {"31/02/2024", QDateTime()},
        {"12-31-2024", QDateTime()},
        {"31/12/2024 25:00", QDateTime()},
        {"hoje", QDateTime()},
    };
    for (const Case &c : cases) {
        const auto got = fs.parseDateTime(QString::fromUtf8(c.text));
        if (c.expected.isValid()) {
            // A fatal assertion, because the next line dereferences the result.
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text;
        }
    }
    // Two-digit years fall within fifty years of today; a missing year is this one.
    const int thisYear = QDate::currentDate().year();
    // The year is padded to two digits, so 2007 would be typed as 1/2/07; day comes before month,
    // giving 1 February.
    EXPECT_EQ(fs.parseDateTime(u"1/2/%1"_s.arg(thisYear % 100, 2, 10, QLatin1Char('0')))->date().year(),
              thisYear);
    EXPECT_EQ(fs.parseDateTime(u"1/2"_s)->date(), QDate(thisYear, 2, 1));
}

namespace {

// An in-memory data set with one row of each kind of field.
class FieldTextTest : public ::testing::Test
{
protected:
    // Fields are defined before the set is opened, and append then supplies the row that the tests
    // write to. They never post it, so they check the values of a row still being edited.
    void SetUp() override
    {
        ds.addField(u"NM"_s, FieldType::String, 10);
        ds.addField(u"QT"_s, FieldType::SmallInt);
        area = ds.addField(u"AREA"_s, FieldType::Float);
        area->setDisplayFormat(u",0.00"_s);
        dt = ds.addField(u"DT"_s, FieldType::DateTime);
        ds.addField(u"KIND"_s, FieldType::FixedChar, 1);
        ds.open();
        ds.append();
    }

    Field *f(const char *name) { return ds.fieldByName(QString::fromUtf8(name)); }

    DataSet ds;
    Field *area = nullptr;
    Field *dt = nullptr;
};

} // namespace

TEST_F(FieldTextTest, TypedTextBecomesTheFieldsValue)
{
    struct Case
    {
        const char *field;
        const char *text;
        Value expected;
        const char *asString;
        // asString ignores the display format and displayText applies it, which is why AREA shows
        // 1234,5 in one and 1.234,50 in the other.
        const char *display;
    } cases[] = {
        {"NM", "Rua das Flores", u"Rua das Fl"_s, "Rua das Fl", "Rua das Fl"},
        {"QT", " 12 ", 12, "12", "12"},
        {"AREA", "1234,5", 1234.5, "1234,5", "1.234,50"},
        {"AREA", "", Value(), "", ""},
        {"DT", "31/12/2024", QDateTime(QDate(2024, 12, 31), QTime(0, 0)), "31/12/2024", "31/12/2024"},
        {"DT", "01/02/2024 08:30", QDateTime(QDate(2024, 2, 1), QTime(8, 30)), "01/02/2024 08:30:00",
         "01/02/2024 08:30:00"},
        {"KIND", " ", u" "_s, " ", " "}, // a single blank is a value, not empty
    };
    // All cases write to the same row, so the empty AREA text replaces 1234.5 and shows that it
    // clears a value to null. NM keeps only the 10 characters of its declared size.
    for (const Case &c : cases) {
        Field *field = f(c.field);
        field->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(field->value(), c.expected) << c.field << " " << c.text;
        EXPECT_EQ(field->asString(), QString::fromUtf8(c.asString)) << c.field;
        EXPECT_EQ(field->displayText(), QString::fromUtf8(c.display)) << c.field;
    }
}

TEST_F(FieldTextTest, TextThatIsNoValueIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char *field;
        const char *text;
    } cases[] = {
        {"QT", "doze"}, {"QT", "40000"}, {"AREA", "12.5"}, {"AREA", "1,2,3"}, {"DT", "31/02/2024"}, {"DT", "amanhã"},
    };
    // Known values come first, so a refused text that cleared the field would be noticed. 40000 is
    // a proper number but exceeds the SmallInt limit of 32767.
    f("QT")->setValue(5);
    area->setValue(7.25);
    dt->setValue(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    for (const Case &c : cases) {
        Field *field = f(c.field);
        const Value before = field->value();
        try {
            field->setText(QString::fromUtf8(c.text));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.field << " took " << c.text;
        } catch (const DataSetError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(field->value(), before) << c.field;
    }
}

TEST_F(FieldTextTest, TheDataSetsOwnFormatSettingsApply)
{
    FormatSettings dot;
    dot.decimalSeparator = u'.';
    dot.thousandSeparator = u',';
    dot.shortDateFormat = u"yyyy/mm/dd"_s;
    // The picture set on AREA in SetUp stays the same; the separators now come from the data set.
    // The short date format also sets the order in which typed dates are read, here year first.
    ds.setFormatSettings(dot);
    area->setText(u"1234.5"_s);
    EXPECT_EQ(area->displayText(), u"1,234.50"_s);
    dt->setText(u"2024/12/31"_s);
    EXPECT_EQ(dt->asDateTime().date(), QDate(2024, 12, 31));
    EXPECT_EQ(FormatSettings::current().decimalSeparator, u','); // the program's are untouched
}

TEST_F(FieldTextTest, TextEventsReplaceTheConversions)
{
    // displayText passes display as true and text passes false, hence [3] against 3. The event
    // also runs for a null field, so it can supply 0,00.
    area->onGetText = [](const Field &fld, QString &text, bool display) {
        text = fld.isNull() ? u"0,00"_s : (display ? u"[%1]"_s : u"%1"_s)
                                                                   .arg(fld.asFloat());
    };
    area->onSetText = [](Field &fld, const QString &text) { fld.setValue(text.size() * 1.0); };
    EXPECT_EQ(area->displayText(), u"0,00"_s);
    area->setText(u"abc"_s);
    EXPECT_EQ(area->asFloat(), 3.0);
    EXPECT_EQ(area->displayText(), u"[3]"_s);
    EXPECT_EQ(area->text(), u"3"_s);

    int changes = 0;
    std::vector<Value> seen;
    // Validation runs before the value is stored. Throwing for -1 leaves 4.0 in place and onChange
    // uncalled, so the count stays at 1.
    area->onValidate = [&](Field &, const Value &v) {
        if (v.toDouble() < 0)
            throw DataSetError(u"Área negativa."_s);
    };
    area->onChange = [&](Field &fld) {
        ++changes;
        seen.push_back(fld.value());
    };
    area->setValue(4.0);
    EXPECT_THROW(area->setValue(-1.0), DataSetError);
    EXPECT_EQ(area->asFloat(), 4.0);
    EXPECT_EQ(changes, 1);
}

TEST(CalculatedAndLookupFields, AreComputedForTheRowBeingRead)
{
    // The lookup field is given the address of this set, so it is declared before owners and
    // destroyed after it.
    DataSet kinds;
    kinds.addField(u"CS_ELEM"_s, FieldType::String, 2);
    kinds.addField(u"NM_ELEM"_s, FieldType::String, 20);
    kinds.open();
    for (const auto &[code, name] : {std::pair{"1", "CNPJ"}, std::pair{"3", "CPF"}}) {
        kinds.append();
        kinds.fieldByName(u"CS_ELEM"_s)->setValue(QString::fromUtf8(code));
        kinds.fieldByName(u"NM_ELEM"_s)->setValue(QString::fromUtf8(name));
        kinds.post();
    }

    DataSet owners;
    owners.addField(u"CS_TIP_RESP"_s, FieldType::FixedChar, 1);
    Field *calc = owners.addCalculatedField(u"CNPJ_CPF"_s, FieldType::String, 20, [](DataSet &d) {
        return Value(d.fieldByName(u"CS_TIP_RESP"_s)->asString() == u"1"_s
                         ? u"CNPJ"_s
                         : u"CPF"_s);
    });
    // The names are the key and result fields in kinds, followed by the field in owners whose
    // value is searched for.
    Field *lookup = owners.addLookupField(u"KIND_NAME"_s, FieldType::String, 20, &kinds,
                                          u"CS_ELEM"_s, u"NM_ELEM"_s,
                                          u"CS_TIP_RESP"_s);
    owners.open();
    // Code 9 has no row in kinds, so its lookup text is empty, while the calculation yields CPF
    // for anything other than 1.
    for (const char *kind : {"1", "3", "9"}) {
        owners.append();
        owners.fieldByName(u"CS_TIP_RESP"_s)->setValue(QString::fromUtf8(kind));
        owners.post();
    }
    EXPECT_EQ(owners.fieldCount(), 3);
    EXPECT_EQ(owners.field(1), calc);
    EXPECT_THROW(calc->setValue(u"x"_s), DbUsageError);
    const char *calcs[] = {"CNPJ", "CPF", "CPF"};
    const char *lookups[] = {"CNPJ", "CPF", ""};
    // Rows are read by index while the cursor stays on the last one, so both fields must be
    // computed from the requested row, not the current one.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(owners.valueAt(row, calc).toString(), QString::fromUtf8(calcs[row])) << row;
        EXPECT_EQ(owners.displayTextAt(row, lookup), QString::fromUtf8(lookups[row])) << row;
    }
    // Moving the cursor to row 0 checks the same results through the fields' own accessors.
    owners.first();
    EXPECT_EQ(calc->asString(), u"CNPJ"_s);
    EXPECT_EQ(lookup->asString(), u"CNPJ"_s);
}
