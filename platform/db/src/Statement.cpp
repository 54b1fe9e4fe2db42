/*
 * Prepares and runs Firebird SQL and turns the rows into Values. Preparing rewrites named
 * parameters to ? marks and asks the engine for both message layouts. Setters only store values;
 * execute() ends the previous result, writes the values into the input message through buildInput,
 * then opens a cursor or runs the command once. fetch() fills a single output buffer, decoded at
 * once or on demand, so each row replaces the one before. The input message and its shapes survive
 * between runs, which makes repeated runs cheap while value types stay the same. There is no lock
 * around this shared state.
 */
#include "Internal.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/WallClock.h"
#include "vireo/Windows1252.h"

#include <QDateTime>
#include <QStringEncoder>

#include <array>
#include <limits>
#include <memory>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace vireo::db {

using namespace Firebird;
using detail::Status;

namespace {

// Handed to the engine with the text to prepare. In dialect 1 a DATE column carries a time of day
// as well, and double quotes may delimit strings.
constexpr unsigned kDialect = 1;
// Firebird's character set ids, compared with the charSet of a described column and set on the
// parameters that are sent.
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1252 = 53;

// Text in the code page, into out's own storage (reused between runs); false when a character
// has no byte there. The five bytes the code page leaves undefined count as none, so that the
// engine judges those characters as it does when they come as UTF-8.
bool encodeWindows1252(QStringView text, QByteArray &out)
{
    // One byte per UTF-16 unit is the exact size, because a character either yields one byte or
    // ends the function. After a false, out has its full length but only part of the text, so
    // callers must not send it.
    out.resize(text.size());
    char *p = out.data();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            *p++ = char(u);
            continue;
        }
        const int b = windows1252Byte(u);
        if (b < 0 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return false;
        *p++ = char(b);
    }
    return true;
}

// How a parameter's value reaches the message besides its shape.
enum Delivery : char {
    Bytes = 0,       // the prepared bytes, or the value itself
    StraightUtf8,    // a text encoded into the message as it is written
    CodePageBlob,    // a text BLOB whose prepared bytes are already in the code page
};

// The divisor by which prepare turns a text column's byte length into characters: a UTF-8 VARCHAR
// described with 40 bytes gets size 10. Sets not listed count as one byte.
int bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case kCharsetUtf8: return 4;
    case 3: return 3; // UNICODE_FSS
    default: return 1;
    }
}

ColumnType columnTypeOf(unsigned sqlType, int scale, int subType)
{
    switch (sqlType) {
    case SQL_VARYING: return ColumnType::Varchar;
    case SQL_TEXT: return ColumnType::Char;
    // A scale other than zero marks a decimal stored as a whole number: 12.34 is 1234 with scale
    // -2.
    case SQL_SHORT: return scale ? ColumnType::Numeric : ColumnType::SmallInt;
    case SQL_LONG: return scale ? ColumnType::Numeric : ColumnType::Integer;
    case SQL_INT64: return scale ? ColumnType::Numeric : ColumnType::BigInt;
    case SQL_FLOAT: return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnType::Double;
    case SQL_TIMESTAMP: return ColumnType::DateTime;
    case SQL_TYPE_DATE: return ColumnType::Date;
    case SQL_TYPE_TIME: return ColumnType::Time;
    case SQL_BLOB: return subType == 1 ? ColumnType::TextBlob : ColumnType::BinaryBlob;
    case SQL_BOOLEAN: return ColumnType::Boolean;
    default: return ColumnType::Unknown;
    }
}

StatementKind kindOf(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select: return StatementKind::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementKind::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementKind::Insert;
    case isc_info_sql_stmt_update: return StatementKind::Update;
    case isc_info_sql_stmt_delete: return StatementKind::Delete;
    case isc_info_sql_stmt_ddl:
    // Setting a generator is filed with DDL; execute asks for no affected count for either.
    case isc_info_sql_stmt_set_generator: return StatementKind::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementKind::ExecProcedure;
    default: return StatementKind::Other;
    }
}

// Firebird counts days from 17 November 1858 (Julian day 2400001) and time in 1/10000 s.
constexpr qint64 kFirebirdEpochJulianDay = 2400001;

ISC_TIMESTAMP encodeTimestamp(const QDateTime &dt)
{
    ISC_TIMESTAMP ts;
    // The epoch day gives 0 and the day after it 1. Milliseconds times ten give the engine's time
    // unit: 01:00 is 3,600,000 ms, sent as 36,000,000.
    ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kFirebirdEpochJulianDay);
    ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10;
    return ts;
}

QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kFirebirdEpochJulianDay); }

QTime decodeTime(ISC_TIME t)
{
    unsigned h, m, s, f;
    detail::util()->decodeTime(t, &h, &m, &s, &f);
    // f is in 1/10000 s, so 1234 becomes 123 ms and the last digit is dropped.
    return QTime(int(h), int(m), int(s), int(f / 10));
}

Value scaled(qint64 v, int scale, bool bcd)
{
    if (scale == 0)
        return Value(v);
    if (bcd) {
        // Exact decimal text, "." as separator.
        const bool neg = v < 0;
        // Padding to one digit more than the decimals guarantees a digit before the point. For v =
        // -5 and scale -2, "5" is padded to "005", the point goes in at 3 - 2 = 1, giving "0.05",
        // and the sign is put back last: "-0.05".
        QString digits = QString::number(neg ? -v : v).rightJustified(-scale + 1, u'0');
        digits.insert(digits.size() + scale, u'.');
        return Value(neg ? u'-' + digits : digits);
    }
    // Without BCD the same -5 with scale -2 is -5 / 100, the double nearest to -0.05.
    return Value(double(v) / std::pow(10.0, -scale));
}

// The value of the common types read in place: QVariant's general conversions cost more than
// the rest of a parameter's binding.
qint64 wholeNumber(const Value &v, bool *ok = nullptr)
{
    if (ok)
        *ok = true;
    // Reading through constData needs the exact stored type, so int and long long have a case
    // each. Other types go through Qt's conversion, which reports a failure in ok.
    switch (v.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(v.constData());
    default:
        return v.toLongLong(ok);
    }
}

double realNumber(const Value &v)
{
    return v.typeId() == QMetaType::Double ? *static_cast<const double *>(v.constData()) : v.toDouble();
}

// A parameter's wire form as we send it; the input message is rebuilt only when it changes.
struct ParamShape
{
    unsigned type = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    // Scale and sub type stay 0 unless the described shape is copied, so a shape that shapeFor
    // builds from scratch is unscaled.
    int scale = 0;
    int subType = 0;
    // Each of these fields is set in the message's metadata, so each must count in the comparison;
    // one left out would let an old message pass for a fitting one.
    bool operator==(const ParamShape &) const = default;
};

// The kind of value a parameter had in the last run, with the message's shape for it: while
// a parameter keeps its kind, its value is written without working the shape out again.
enum class Quick : char { None, Long, Short, Int64, Double, Timestamp, Date, Utf8, CodePage };
struct QuickSlot
{
    // The value's type as QVariant keeps it: comparing it costs no call into Qt.
    const QtPrivate::QMetaTypeInterface *type = nullptr;
    // None sends the parameter through shapeFor on every run.
    Quick kind = Quick::None;
};

const QtPrivate::QMetaTypeInterface *typeOf(const Value &v) { return v.data_ptr().typeInterface(); }

// The date-times decoded last by a statement: making a local QDateTime asks the time zone each
// time (about as much work as the engine's fetch of a narrow row), and a result's dates repeat.
class TimestampCache
{
public:
    template<typename Make>
    const QDateTime &get(ISC_TIMESTAMP ts, Make make)
    {
        // With the date in the upper half and the time in the lower, two different timestamps
        // cannot have the same key.
        const quint64 key = (quint64(quint32(ts.timestamp_date)) << 32) | ts.timestamp_time;
        // The multiplication spreads neighbouring timestamps, and the shift by 58 leaves the top
        // six bits, an index from 0 to 63 into the 64 entries. Timestamps that share an index push
        // each other out, which costs only another make().
        Entry &e = m_entries[size_t((key * 0x9E3779B97F4A7C15ull) >> 58)];
        if (e.key != key) {
            // The value is stored before the key, so that a make() that throws leaves no entry
            // claiming a timestamp it has no value for. The returned reference holds its value
            // until another get() reuses the entry.
            e.value = make();
            e.key = key;
        }
        return e.value;
    }
    void clear()
    {
        // Dropping the keys is enough: the old values can no longer match and are overwritten when
        // their entry is next used.
        for (Entry &e : m_entries)
            e.key = kEmpty;
    }

private:
    // No timestamp has this key: its time of day is out of range.
    static constexpr quint64 kEmpty = ~quint64(0);
    struct Entry
    {
        quint64 key = kEmpty;
        QDateTime value;
    };
    std::array<Entry, 64> m_entries;
};

} // namespace

// Where a field lies in a message buffer. Output slots have all members filled; input slots get
// only the two offsets, since a parameter's type and length are kept in inShape.
struct FieldSlot
{
    unsigned type = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// The state of one prepared statement. It owns the engine's interfaces through raw pointers given
// up in the destructor, and holds db so that the attachment handle is still there when that
// happens. prepare expects a new object: it appends to names, columns and outSlots without
// emptying them first.
struct StatementImpl
{
    Status st; // reused: making a status object per call is not free
    std::shared_ptr<AttachmentHandle> db;
    IStatement *stmt = nullptr;
    QString sql;
    StatementKind kind = StatementKind::Other;
    // Runs parallel to params: mark i is bound by params[i], so a name used twice has two marks
    // and two values.
    QStringList marks;             // name of each mark in order ("" for ?)
    QStringList names;             // distinct names
    std::vector<Value> params;
    // The engine's own description of the parameters, fixed after prepare. The message really
    // sent, in, is derived from it and may differ in type, length and character set.
    IMessageMetadata *describedIn = nullptr;
    std::vector<ParamShape> described;
    IMessageMetadata *in = nullptr; // what we send
    std::vector<ParamShape> inShape;
    std::vector<FieldSlot> inSlots;
    std::vector<FieldSlot> outSlots;
    std::vector<unsigned char> inBuffer;
    IMessageMetadata *out = nullptr;
    std::vector<unsigned char> outBuffer;
    std::vector<ColumnInfo> columns;
    QHash<QString, int> columnByAlias;
    // Set by execute for a select and given up only in closeCursor.
    IResultSet *cursor = nullptr;
    // The transaction of the last execute, in which readBlob opens the BLOBs of the current row.
    std::shared_ptr<TransactionHandle> tr;
    bool win1252 = false;   // the attachment's text is Windows-1252
    bool textAsBytes = false;
    bool decodeOnDemand = false;
    bool decoded = false;   // current holds the row fetched last
    bool singleton = false; // a one-row result is waiting for fetch()
    bool hasRow = false;
    Row current;
    int affected = 0;
    // The count of the last insert, update or delete is asked of the engine only when wanted:
    // the request costs a quarter of a prepared insert's time.
    bool affectedPending = false;
    // Scratch of buildInput, kept so that a run allocates nothing.
    std::vector<ParamShape> shapes;
    std::vector<QByteArray> bytes;
    // Texts that go straight from the QString into the message (no byte array in between).
    std::vector<char> direct;
    std::vector<QuickSlot> quick;
    std::vector<unsigned> later; // BLOB parameters of quickInput, written last
    // Stateless means that nothing, such as half a surrogate pair, is carried over from one text
    // to the next.
    QStringEncoder utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    // Made on the first date-time decoded; emptied by every run, so that a run sees the time
    // zone as it is then.
    std::unique_ptr<TimestampCache> timestamps;

    ~StatementImpl()
    {
        // The cursor goes first, because it belongs to the statement freed below.
        closeCursor();
        if (in)
            in->release();
        if (describedIn)
            describedIn->release();
        if (out)
            out->release();
        if (stmt) {
            Status st;
            // A successful free() drops the statement in the engine and releases the interface
            // with it. When the attachment is gone or the call failed, the interface still has to
            // be released by hand; doing so after a success would release it twice.
            if (db && db->attachment)
                stmt->free(st.get());
            if (!db || !db->attachment || st.failed())
                stmt->release();
        }
    }

    void closeCursor()
    {
        if (cursor) {
            Status st;
            // As with free(), a successful close releases the interface, so release() is for a
            // failure only. The local Status keeps an error here out of st, and it is not thrown,
            // since the destructor comes through here too.
            cursor->close(st.get());
            if (st.failed())
                cursor->release();
            cursor = nullptr;
        }
        // A one-row result that was never fetched is dropped as well, and value() throws from here
        // on.
        singleton = false;
        hasRow = false;
    }

    void prepare(Transaction &t, const QString &text)
    {
        sql = text;
        win1252 = db->params.characterSet == CharacterSet::Win1252;
        // sql keeps the caller's text, while the engine gets the rewritten one with ? marks only.
        ParsedSql parsed = parseNamedParameters(text);
        marks = parsed.marks;
        // For "a = :x or b = :x" marks is X, X and names is just X. The names arrive in upper case
        // from the parser, so a plain contains is enough.
        for (const QString &m : marks)
            if (!m.isEmpty() && !names.contains(m))
                names << m;
        Status st;
        stmt = db->attachment->prepare(st.get(), t.handle()->transaction, 0, parsed.sql.toUtf8().constData(), kDialect,
                                       IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        kind = kindOf(stmt->getType(st.get()));
        st.check();
        describedIn = stmt->getInputMetadata(st.get());
        st.check();
        out = stmt->getOutputMetadata(st.get());
        st.check();
        const unsigned nIn = describedIn->getCount(st.get());
        st.check();
        // Setting a parameter by name uses the mark's position as an index into params without
        // another test, so the two counts must agree before anything is bound.
        if (int(nIn) != marks.size())
            throw DbUsageError(u"O comando tem %1 parâmetros, mas o texto marca %2."_s.arg(nIn).arg(marks.size()));
        params.assign(nIn, Value());
        described.resize(nIn);
        for (unsigned i = 0; i < nIn; ++i) {
            ParamShape &d = described[i];
            d.type = describedIn->getType(st.get(), i);
            d.length = describedIn->getLength(st.get(), i);
            d.charSet = describedIn->getCharSet(st.get(), i);
            d.scale = describedIn->getScale(st.get(), i);
            d.subType = describedIn->getSubType(st.get(), i);
            st.check();
        }
        const unsigned nOut = out->getCount(st.get());
        st.check();
        // Room for one row in the engine's layout; each fetch writes over it.
        outBuffer.assign(out->getMessageLength(st.get()), 0);
        st.check();
        columns.reserve(nOut);
        for (unsigned i = 0; i < nOut; ++i) {
            ColumnInfo c;
            c.name = QString::fromUtf8(out->getField(st.get(), i));
            c.alias = QString::fromUtf8(out->getAlias(st.get(), i));
            c.relation = QString::fromUtf8(out->getRelation(st.get(), i));
            const unsigned type = out->getType(st.get(), i);
            c.scale = out->getScale(st.get(), i);
            c.subType = out->getSubType(st.get(), i);
            c.charSet = out->getCharSet(st.get(), i);
            c.nullable = out->isNullable(st.get(), i);
            const unsigned len = out->getLength(st.get(), i);
            st.check();
            FieldSlot slot;
            slot.type = type;
            slot.length = len;
            slot.offset = out->getOffset(st.get(), i);
            slot.nullOffset = out->getNullOffset(st.get(), i);
            st.check();
            outSlots.push_back(slot);
            c.type = columnTypeOf(type, c.scale, c.subType);
            c.size = (type == SQL_TEXT || type == SQL_VARYING) ? int(len) / bytesPerChar(c.charSet) : int(len);
            if (c.alias.isEmpty())
                c.alias = c.name;
            // Of two columns with the same alias the first keeps it, and the second is reached by
            // index only. Keys are in upper case because columnIndex looks them up that way.
            if (!columnByAlias.contains(c.alias.toUpper()))
                columnByAlias.insert(c.alias.toUpper(), int(i));
            columns.push_back(c);
        }
    }

    // Chooses the wire form for one value and does the encoding the choice depends on: bytes
    // receives the prepared text and straight tells writeValue where to find the content. It must
    // therefore run before writeValue for the same value, and bytes must not be changed in
    // between.
    ParamShape shapeFor(unsigned i, const Value &v, QByteArray &bytes, char &straight)
    {
        straight = 0;
        const ParamShape &d = described[i];
        // A null goes in whatever shape the message has: a column that is null in one row and
        // not in the next (a CHAR sent as VARCHAR, a NUMERIC given a double) must not make the
        // message be rebuilt twice per row.
        if (isNull(v))
            return in ? inShape[i] : d;
        if (d.type == SQL_BLOB) {
            if (win1252 && d.subType == 1 && v.typeId() != QMetaType::QByteArray) {
                // A text the code page holds goes in as its bytes, and the engine stores them as
                // they are (translating a text BLOB makes a temporary copy of it, which lives in
                // memory until the transaction ends); any other goes as UTF-8 for the engine to judge.
                if (d.charSet == kCharsetWin1252 && v.typeId() == QMetaType::QString
                    && encodeWindows1252(*static_cast<const QString *>(v.constData()), bytes)) {
                    straight = CodePageBlob;
                    return d;
                }
                // Only the character set differs from the described shape. bytes is not used on
                // this path: straight stays 0, and writeValue encodes the text itself.
                ParamShape s = d;
                s.charSet = kCharsetUtf8;
                return s;
            }
            return d;
        }
        ParamShape s;
        switch (v.typeId()) {
        case QMetaType::Bool:
            if (d.type == SQL_BOOLEAN)
                return d;
            // For a column that is not BOOLEAN, a bool is sent as the number 0 or 1.
            s.type = SQL_INT64;
            s.length = 8;
            return s;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong: {
            // A whole number for an INTEGER or SMALLINT goes in the column's own type, so the
            // engine converts nothing; one that does not fit goes as BIGINT, and the engine
            // reports the overflow.
            if (d.scale == 0 && (d.type == SQL_LONG || d.type == SQL_SHORT)) {
                bool ok = false;
                const qlonglong x = wholeNumber(v, &ok);
                const qlonglong lo = d.type == SQL_LONG ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint16>::min();
                const qlonglong hi = d.type == SQL_LONG ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint16>::max();
                if (ok && x >= lo && x <= hi && v.typeId() != QMetaType::ULongLong)
                    return d;
            }
            // Scale 0 tells the engine that this is a plain whole number. For a column with two
            // decimals a 5 goes as BIGINT 5 and the engine stores 5.00; written in the column's
            // own shape the same 5 would mean 0.05.
            s.type = SQL_INT64;
            s.length = 8;
            return s;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            // This holds for a NUMERIC column too: the engine converts the double to the column's
            // scale.
            s.type = SQL_DOUBLE;
            s.length = 8;
            return s;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            // A QDate goes as a timestamp at midnight. Both types thus share one shape, and a
            // parameter can change between them without the message being rebuilt.
            s.type = SQL_TIMESTAMP;
            s.length = sizeof(ISC_TIMESTAMP);
            return s;
        case QMetaType::QTime:
            s.type = SQL_TYPE_TIME;
            s.length = sizeof(ISC_TIME);
            return s;
        case QMetaType::QByteArray:
            bytes = v.toByteArray();
            s.type = SQL_VARYING;
            // Marked as octets, the bytes are not taken for text in some character set.
            s.charSet = kCharsetOctets;
            break;
        default:
            if (!v.canConvert<QString>())
                throw DbUsageError(u"Valor de parâmetro de tipo não suportado: %1"_s.arg(QString::fromUtf8(v.typeName())));
            // A text for a UTF-8 VARCHAR that surely fits (3 bytes at most per UTF-16 unit)
            // is encoded into the message itself when it is written.
            if (v.typeId() == QMetaType::QString && d.type == SQL_VARYING && d.charSet == kCharsetUtf8
                && static_cast<const QString *>(v.constData())->size() * 3 <= qsizetype(d.length)) {
                // Nothing is put into bytes here: the text is read from the value when the message
                // is written, so the value must not change before that.
                straight = StraightUtf8;
                return d;
            }
            // On a Windows-1252 attachment a text for a column of the code page goes as its
            // bytes, with nothing for the engine to translate.
            if (win1252 && v.typeId() == QMetaType::QString && d.charSet == kCharsetWin1252
                && (d.type == SQL_VARYING || d.type == SQL_TEXT)
                && encodeWindows1252(*static_cast<const QString *>(v.constData()), bytes)) {
                // A CHAR column gets a VARCHAR too: the real length travels with the text, and no
                // blanks have to be added here.
                s.type = SQL_VARYING;
                s.charSet = kCharsetWin1252;
                s.length = std::max<unsigned>({unsigned(bytes.size()), d.length, 1u});
                return s;
            }
            // A text is encoded where it lies, without a copy of the QString.
            bytes = v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData())->toUtf8()
                                                     : v.toString().toUtf8();
            s.type = SQL_VARYING;
            // The bytes are UTF-8 here. On a Windows-1252 attachment they are marked as such, so
            // the engine does the translation and the judging; otherwise a text column's own
            // character set is kept, which helps the shape stay equal to the described one.
            s.charSet = !win1252 && (d.type == SQL_TEXT || d.type == SQL_VARYING) && d.charSet != kCharsetOctets
                            ? d.charSet
                            : kCharsetUtf8;
            break;
        }
        // Room for at least the described width keeps the message shape stable between runs;
        // a longer value is sent whole so the engine reports the truncation.
        const unsigned described = (d.type == SQL_TEXT || d.type == SQL_VARYING) ? d.length : 0;
        // The local described hides the member of that name. With a described width of 5, texts of
        // 2 and 4 bytes both give length 5 and share a message, while one of 8 bytes gives 8 and
        // forces a new one. For a column that is not text the width counts as 0, so the length
        // follows each value. The 1 keeps an empty text from giving a field of no length.
        s.length = std::max<unsigned>({unsigned(bytes.size()), described, 1u});
        return s;
    }

    // Decides how quickInput may write the next value of the same type. The kind given must suit
    // each value of that type, or be one whose limits quickInput tests itself; in other cases the
    // answer is None and shapeFor is asked again.
    Quick quickKind(unsigned i, int typeId, const ParamShape &s, char dir) const
    {
        const ParamShape &d = described[i];
        if (d.type == SQL_BLOB)
            return Quick::None;
        // A whole number for an INTEGER or SMALLINT keeps the column's type only while it fits;
        // for any other column it always goes as BIGINT.
        const bool narrowColumn = d.scale == 0 && (d.type == SQL_LONG || d.type == SQL_SHORT);
        switch (typeId) {
        case QMetaType::Int:
            // A 32-bit int fits an INTEGER in any case, and for SMALLINT quickInput checks the
            // range. An int too big for a SMALLINT went as BIGINT, so s differs from d and the
            // answer is None, which lets a later small value return to the column's own type.
            if (narrowColumn && s == d)
                return d.type == SQL_LONG ? Quick::Long : Quick::Short;
            return !narrowColumn && s.type == SQL_INT64 ? Quick::Int64 : Quick::None;
        case QMetaType::LongLong:
            // For a narrow column a 64-bit value has to be held against the column's range every
            // time, so it stays with shapeFor.
            return !narrowColumn && s.type == SQL_INT64 ? Quick::Int64 : Quick::None;
        case QMetaType::Double:
            return s.type == SQL_DOUBLE ? Quick::Double : Quick::None;
        case QMetaType::QDateTime:
            return s.type == SQL_TIMESTAMP ? Quick::Timestamp : Quick::None;
        case QMetaType::QDate:
            return s.type == SQL_TIMESTAMP ? Quick::Date : Quick::None;
        case QMetaType::QString:
            if (dir == StraightUtf8)
                return Quick::Utf8;
            if (win1252 && s.type == SQL_VARYING && s.charSet == kCharsetWin1252)
                return Quick::CodePage;
            // Other texts are prepared as bytes whose length may change the shape, so they are
            // measured anew each time.
            return Quick::None;
        default:
            return Quick::None;
        }
    }

    void buildInput(Transaction &t)
    {
        // The quick way works on an existing message. If it gives up halfway, the code below
        // writes all parameters again, so what it had already written does not matter.
        if (in && quickInput(t))
            return;
        const unsigned n = unsigned(params.size());
        shapes.resize(n);
        bytes.resize(n);
        direct.resize(n);
        for (unsigned i = 0; i < n; ++i)
            shapes[i] = shapeFor(i, params[i], bytes[i], direct[i]);
        // One changed parameter is enough to rebuild the whole message, because a different length
        // or type can move the offsets of the fields after it.
        if (!in || shapes != inShape) {
            IMetadataBuilder *b = describedIn->getBuilder(st.get());
            st.check();
            for (unsigned i = 0; i < n; ++i) {
                b->setType(st.get(), i, shapes[i].type);
                b->setLength(st.get(), i, shapes[i].length);
                b->setScale(st.get(), i, shapes[i].scale);
                b->setSubType(st.get(), i, shapes[i].subType);
                b->setCharSet(st.get(), i, shapes[i].charSet);
                st.check();
            }
            IMessageMetadata *m = b->getMetadata(st.get());
            // The builder is released before the check, so that it is not left behind when
            // getMetadata fails and the check throws.
            b->release();
            st.check();
            // The old message is given up only now that the new one exists. A failure further up
            // leaves in, inShape and inBuffer as they were, still matching each other.
            if (in)
                in->release();
            in = m;
            inShape = shapes;
            inBuffer.assign(in->getMessageLength(st.get()), 0);
            st.check();
            inSlots.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                // Offsets belong to one layout and have to be read again from each new message.
                inSlots[i].offset = in->getOffset(st.get(), i);
                inSlots[i].nullOffset = in->getNullOffset(st.get(), i);
                st.check();
            }
        }
        quick.resize(n);
        unsigned char *buf = inBuffer.data();
        for (unsigned i = 0; i < n; ++i) {
            const Value &v = params[i];
            // Each field has a short beside it: -1 stands for null and 0 for a value. The field's
            // own bytes are left as they are for a null.
            auto *nullFlag = reinterpret_cast<short *>(buf + inSlots[i].nullOffset);
            if (isNull(v)) {
                *nullFlag = -1;
                // A null says nothing about the type to come, so the next value goes through
                // shapeFor once before a quick kind is known.
                quick[i] = QuickSlot();
                continue;
            }
            *nullFlag = 0;
            writeValue(i, v, shapes[i].type, direct[i], t);
            quick[i] = {typeOf(v), quickKind(i, v.typeId(), shapes[i], direct[i])};
        }
    }

    // Writes the run's values into the message as it is; false, with nothing sent to the engine,
    // when a value needs another shape (buildInput then makes the message again).
    bool quickInput(Transaction &t)
    {
        const unsigned n = unsigned(params.size());
        // The layout is taken as it stands, so inSlots, inShape and quick must come from an
        // earlier full build. The number of parameters is fixed by prepare, so their sizes still
        // agree.
        unsigned char *buf = inBuffer.data();
        later.clear();
        for (unsigned i = 0; i < n; ++i) {
            const Value &v = params[i];
            auto *nullFlag = reinterpret_cast<short *>(buf + inSlots[i].nullOffset);
            unsigned char *p = buf + inSlots[i].offset;
            // The quick kinds are all types that are null only when made without a value.
            if (typeOf(v) == quick[i].type && !v.data_ptr().is_null) {
                *nullFlag = 0;
                switch (quick[i].kind) {
                case Quick::Long: {
                    const qint32 x = *static_cast<const int *>(v.constData());
                    std::memcpy(p, &x, sizeof x);
                    continue;
                }
                case Quick::Short: {
                    const int x = *static_cast<const int *>(v.constData());
                    // A value outside the SMALLINT range needs another shape, which only
                    // buildInput can set up: 40000 returns false here and is then sent as BIGINT.
                    if (x < std::numeric_limits<qint16>::min() || x > std::numeric_limits<qint16>::max())
                        return false;
                    const qint16 y = qint16(x);
                    std::memcpy(p, &y, sizeof y);
                    continue;
                }
                case Quick::Int64: {
                    // quickKind gives this kind to int as well as long long, so the value is read
                    // by its own type and widened.
                    const qint64 x = wholeNumber(v);
                    std::memcpy(p, &x, sizeof x);
                    continue;
                }
                case Quick::Double: {
                    const double x = *static_cast<const double *>(v.constData());
                    std::memcpy(p, &x, sizeof x);
                    continue;
                }
                case Quick::Timestamp: {
                    const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
                    // An invalid date has no usable day number, so it is refused before anything
                    // is computed. The message counts parameters from 1.
                    if (!dt.isValid())
                        throw DbUsageError(u"Data inválida no parâmetro %1."_s.arg(i + 1));
                    const ISC_TIMESTAMP ts = encodeTimestamp(dt);
                    std::memcpy(p, &ts, sizeof ts);
                    continue;
                }
                case Quick::Date: {
                    // Midnight of the day, as the wall clock reads it (also on a day the local
                    // zone starts at one o'clock).
                    const QDate &day = *static_cast<const QDate *>(v.constData());
                    if (!day.isValid())
                        throw DbUsageError(u"Data inválida no parâmetro %1."_s.arg(i + 1));
                    // Computed without a QDateTime, so no time zone is asked. For 1 January 2000,
                    // Julian day 2451545, the day sent is 51544.
                    const ISC_TIMESTAMP ts{ISC_DATE(day.toJulianDay() - kFirebirdEpochJulianDay), 0};
                    std::memcpy(p, &ts, sizeof ts);
                    continue;
                }
                case Quick::Utf8: {
                    const QString &text = *static_cast<const QString *>(v.constData());
                    // The same worst-case test as in shapeFor. With a described length of 80
                    // bytes, 26 UTF-16 units pass (78 bytes) and 27 do not (81); shapeFor then
                    // encodes the text and counts its real bytes.
                    if (text.size() * 3 > qsizetype(described[i].length))
                        return false;
                    // A VARCHAR field is a two-byte length followed by the text. The text is
                    // written first, two bytes in, and the length once it is known.
                    char *start = reinterpret_cast<char *>(p + sizeof(unsigned short));
                    const char *end = utf8.appendToBuffer(start, text);
                    const auto len = static_cast<unsigned short>(end - start);
                    std::memcpy(p, &len, sizeof len);
                    continue;
                }
                case Quick::CodePage: {
                    // bytes[i] keeps its storage between runs. The size is held against the
                    // message in use and not the described width, because an earlier longer text
                    // may have widened the field.
                    QByteArray &b = bytes[i];
                    if (!encodeWindows1252(*static_cast<const QString *>(v.constData()), b)
                        || unsigned(b.size()) > inShape[i].length)
                        return false;
                    const auto len = static_cast<unsigned short>(b.size());
                    std::memcpy(p, &len, sizeof len);
                    std::memcpy(p + sizeof len, b.constData(), size_t(len));
                    continue;
                }
                case Quick::None:
                    break;
                }
            }
            // A null goes in whatever shape the message has.
            if (isNull(v)) {
                *nullFlag = -1;
                // quick[i] is left alone, so for the values 5, null, 7 the third run still finds
                // the kind learned from the first.
                continue;
            }
            *nullFlag = 0;
            char dir = 0;
            // Reached by the first value after a null in the full build, by a value of another
            // type than last time, and by the kinds that are None.
            const ParamShape s = shapeFor(i, v, bytes[i], dir);
            // The comparison is with the message in use, which may be wider than the described
            // column or of another type.
            if (!(s == inShape[i]))
                return false;
            // Kept in the member because the BLOB loop below writes after this loop has moved on.
            direct[i] = dir;
            quick[i] = {typeOf(v), quickKind(i, v.typeId(), s, dir)};
            // A BLOB is made in the engine only once the whole row is known to fit the message.
            if (s.type == SQL_BLOB)
                later.push_back(i);
            else
                writeValue(i, v, s.type, dir, t);
        }
        // Every shape has matched by now, so no false can follow. A BLOB created before such a
        // false would be created a second time by buildInput.
        for (unsigned i : later)
            writeValue(i, params[i], SQL_BLOB, direct[i], t);
        return true;
    }

    // Writes a value that is not null into its place in the message, in the message's type.
    void writeValue(unsigned i, const Value &v, unsigned type, char dir, Transaction &t)
    {
        // type is the one the message was built with, so each case fills exactly the form the
        // engine expects at p. memcpy puts no demand on the alignment of p.
        unsigned char *p = inBuffer.data() + inSlots[i].offset;
        switch (type) {
        case SQL_INT64: {
            const qint64 x = wholeNumber(v);
            std::memcpy(p, &x, sizeof x);
            return;
        }
        case SQL_LONG: {
            // The narrowing loses nothing: shapeFor gives this type only to a value it has found
            // within the column's range. The same holds for SQL_SHORT below.
            const qint32 x = qint32(wholeNumber(v));
            std::memcpy(p, &x, sizeof x);
            return;
        }
        case SQL_SHORT: {
            const qint16 x = qint16(wholeNumber(v));
            std::memcpy(p, &x, sizeof x);
            return;
        }
        case SQL_DOUBLE: {
            const double x = realNumber(v);
            std::memcpy(p, &x, sizeof x);
            return;
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN x = v.toBool() ? FB_TRUE : FB_FALSE;
            std::memcpy(p, &x, sizeof x);
            return;
        }
        case SQL_TIMESTAMP: {
            // A QDate becomes midnight by the wall clock, so that the first run and the quick runs
            // after it send the same timestamp.
            const QDateTime dt = v.typeId() == QMetaType::QDateTime ? *static_cast<const QDateTime *>(v.constData())
                                 : v.typeId() == QMetaType::QDate ? wallClock(v.toDate(), QTime(0, 0))
                                                                  : v.toDateTime();
            if (!dt.isValid())
                throw DbUsageError(u"Data inválida no parâmetro %1."_s.arg(i + 1));
            const ISC_TIMESTAMP ts = encodeTimestamp(dt);
            std::memcpy(p, &ts, sizeof ts);
            return;
        }
        case SQL_TYPE_TIME: {
            const QTime tm = v.toTime();
            // encodeTime counts fractions in 1/10000 s, so 250 ms is passed as 2500.
            const ISC_TIME x = detail::util()->encodeTime(unsigned(tm.hour()), unsigned(tm.minute()),
                                                          unsigned(tm.second()), unsigned(tm.msec()) * 10);
            std::memcpy(p, &x, sizeof x);
            return;
        }
        // CHAR parameters are served here too, since shapeFor turns their texts into VARCHAR.
        // Without StraightUtf8 the content is what shapeFor left in bytes[i] during this run.
        case SQL_VARYING: {
            if (dir == StraightUtf8) {
                char *start = reinterpret_cast<char *>(p + sizeof(unsigned short));
                const char *end = utf8.appendToBuffer(start, *static_cast<const QString *>(v.constData()));
                const auto len = static_cast<unsigned short>(end - start);
                std::memcpy(p, &len, sizeof len);
                return;
            }
            const auto len = static_cast<unsigned short>(bytes[i].size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, bytes[i].constData(), size_t(bytes[i].size()));
            return;
        }
        case SQL_BLOB: {
            // Only a CodePageBlob has had its bytes prepared. A byte array goes unchanged, and any
            // other value as the UTF-8 form of its text.
            const QByteArray data = dir == CodePageBlob               ? bytes[i]
                                    : v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                          : v.toString().toUtf8();
            ISC_QUAD id;
            IBlob *blob = db->attachment->createBlob(st.get(), t.handle()->transaction, &id, 0, nullptr);
            st.check();
            // Content is sent in pieces: 70,000 bytes make segments of 32,768, 32,768 and 4,464.
            // Empty data makes no segment and gives an empty BLOB, which is not the same as a
            // null.
            constexpr qsizetype chunk = 32 * 1024;
            for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
                const qsizetype n2 = std::min(chunk, data.size() - pos);
                blob->putSegment(st.get(), unsigned(n2), data.constData() + pos);
                if (st.failed()) {
                    // The error is copied out of st first. The blob was not closed, so its
                    // interface is still owned here and has to be released before leaving.
                    FbError e = detail::makeError(st.get());
                    blob->release();
                    throw e;
                }
            }
            // A successful close releases the interface itself, which is why release() stands only
            // in the failure branch.
            blob->close(st.get());
            if (st.failed()) {
                FbError e = detail::makeError(st.get());
                blob->release();
                throw e;
            }
            // The message carries just the id; the content is already in the engine, under the
            // transaction given to createBlob.
            std::memcpy(p, &id, sizeof id);
            return;
        }
        default:
            // Described type kept (a null-capable type we bind as text never reaches here).
            throw DbUsageError(u"Tipo de parâmetro não suportado no parâmetro %1."_s.arg(i + 1));
        }
    }

    QByteArray readBlob(ISC_QUAD id)
    {
        // The BLOB is opened in the transaction of the last execute, so that transaction still has
        // to be usable when a row is decoded late.
        IBlob *blob = db->attachment->openBlob(st.get(), tr->transaction, &id, 0, nullptr);
        st.check();
        QByteArray data;
        char buffer[32 * 1024];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(st.get(), sizeof buffer, buffer, &got);
            // RESULT_SEGMENT means that the segment is longer than the buffer and continues with
            // the next call. Both results therefore append what was read, and the borders between
            // segments are lost.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
                data.append(buffer, qsizetype(got));
                continue;
            }
            if (r == IStatus::RESULT_NO_DATA)
                break;
            FbError e = detail::makeError(st.get());
            blob->release();
            throw e;
        }
        // All the data has been read by now, so a failing close is not reported; it only means
        // that the interface must be released here.
        blob->close(st.get());
        if (st.failed())
            blob->release();
        return data;
    }

    QDateTime timestamp(ISC_TIMESTAMP ts)
    {
        if (!timestamps)
            timestamps = std::make_unique<TimestampCache>();
        // The lambda runs only when the cache does not hold ts, so a repeated timestamp costs
        // neither the decoding nor the time zone.
        return timestamps->get(ts, [&] { return wallClock(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)); });
    }

    Value text(const char *s, qsizetype n) const
    {
        // The bytes stay in the attachment's encoding, and whoever asked for them has to know
        // which one that is; detail::windows1252 tells.
        if (textAsBytes)
            return QByteArray(s, n);
        return win1252 ? fromWindows1252(QByteArrayView(s, n)) : QString::fromUtf8(s, n);
    }

    void decodeRow()
    {
        const unsigned n = unsigned(columns.size());
        // current keeps its storage from row to row. Decoding all columns also reads each BLOB
        // that is not null in full from the engine, which is the main cost that decoding on demand
        // can put off.
        current.resize(n);
        for (unsigned i = 0; i < n; ++i)
            current[i] = decodeColumn(i);
        decoded = true;
    }

    // Decodes one field of the row in outBuffer and leaves current and decoded alone, so it also
    // serves single columns of a row that has not been decoded.
    Value decodeColumn(unsigned i)
    {
        const bool bcd = db->params.enableBcd;
        const unsigned char *buf = outBuffer.data();
        const unsigned off = outSlots[i].offset;
        const unsigned nullOff = outSlots[i].nullOffset;
        const unsigned type = outSlots[i].type;
        const unsigned len = outSlots[i].length;
        if (*reinterpret_cast<const short *>(buf + nullOff))
            return Value();
        const unsigned char *p = buf + off;
        const ColumnInfo &c = columns[i];
        switch (type) {
        case SQL_TEXT: {
            const char *s = reinterpret_cast<const char *>(p);
            // Octets are returned at their full width, because a trailing 0x20 is data there and
            // not padding.
            if (c.charSet == kCharsetOctets)
                return QByteArray(s, qsizetype(len));
            // Blank-padded CHAR: a blank code reads as empty.
            qsizetype e = qsizetype(len);
            // For a five-byte field holding AB and three blanks, e goes from 5 to 2. A field of
            // blanks only ends at 0.
            while (e > 0 && s[e - 1] == ' ')
                --e;
            return text(s, e);
        }
        case SQL_VARYING: {
            // len is only the room reserved for the column; the real length is the two-byte prefix
            // in front of the text.
            unsigned short l;
            std::memcpy(&l, p, sizeof l);
            const char *s = reinterpret_cast<const char *>(p + sizeof l);
            if (c.charSet == kCharsetOctets)
                return QByteArray(s, l);
            return text(s, l);
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, p, sizeof x);
            // A plain SMALLINT or INTEGER becomes an int; one with a scale becomes exact text or a
            // double, depending on enableBcd.
            return c.scale ? scaled(x, c.scale, bcd) : Value(int(x));
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, p, sizeof x);
            return c.scale ? scaled(x, c.scale, bcd) : Value(int(x));
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, p, sizeof x);
            // scaled() handles scale 0 itself and then returns a 64-bit whole number, so a BIGINT
            // is not cut to an int.
            return scaled(x, c.scale, bcd);
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, sizeof x);
            return double(x);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, sizeof x);
            return x;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            return timestamp(ts);
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            return decodeDate(d);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            return decodeTime(t);
        }
        case SQL_BOOLEAN:
            return bool(*p);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            QByteArray data = readBlob(id);
            // Sub type 1 is text and is decoded by the attachment's character set. Other sub types
            // stay bytes whatever textAsBytes says.
            if (c.subType == 1 && !textAsBytes)
                return win1252 ? fromWindows1252(data) : QString::fromUtf8(data);
            return data;
        }
        default:
            // A type without a case reads like a null, with no error.
            return Value();
        }
    }
};

// These members are defaulted here and not in the class, because unique_ptr can destroy a
// StatementImpl only where the type is complete.
Statement::Statement() = default;
Statement::~Statement() = default;
Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&) noexcept = default;
Statement::Statement(std::unique_ptr<StatementImpl> impl) : m_impl(std::move(impl)) {}

Statement Database::prepare(Transaction &tr, const QString &sql)
{
    // Both conditions are tested first, because StatementImpl::prepare uses the attachment and the
    // transaction without tests of its own.
    if (!isOpen())
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    if (!tr.isActive())
        throw DbUsageError(u"A transação não está ativa."_s);
    auto impl = std::make_unique<StatementImpl>();
    // Must be set before prepare, which reads the connection's character set and the attachment
    // through db.
    impl->db = m_handle;
    impl->prepare(tr, sql);
    return Statement(std::move(impl));
}

// Turns the use of a default-constructed or moved-from Statement into a DbUsageError. The const
// pointer still gives a mutable StatementImpl, which lets const methods such as value() decode the
// row and rowsAffected() ask the engine.
static StatementImpl &impl(const std::unique_ptr<StatementImpl> &p)
{
    if (!p)
        throw DbUsageError(u"Comando não preparado."_s);
    return *p;
}

bool Statement::isValid() const { return m_impl != nullptr; }
const QString &Statement::sql() const { return impl(m_impl).sql; }
StatementKind Statement::kind() const { return impl(m_impl).kind; }
// Counts marks and not names, so a name used twice counts as two.
int Statement::paramCount() const { return int(impl(m_impl).params.size()); }
const QStringList &Statement::paramNames() const { return impl(m_impl).names; }
bool Statement::hasParam(const QString &name) const { return impl(m_impl).names.contains(name.toUpper()); }

namespace {

// The bound value of parameter index (0-based).
Value &paramSlot(StatementImpl &d, int index)
{
    // Indexes count from 0, but the message counts from 1: index 0 is reported as parameter 1.
    if (index < 0 || index >= int(d.params.size()))
        throw DbUsageError(u"Parâmetro %1 inexistente."_s.arg(index + 1));
    return d.params[size_t(index)];
}

// Overwrites the value a parameter already holds when it is of the same type, as a QVariant made
// of the value would leave it.
template<typename T>
void setInPlace(StatementImpl &d, int index, const T &value)
{
    Value &slot = paramSlot(d, index);
    const QVariant::Private &pv = slot.data_ptr();
    // Only a value stored inside the QVariant itself is overwritten. Shared storage may also be
    // seen by a copy, which would change along with it, and a null would stay flagged as null;
    // both get a new Value instead.
    if (pv.type() == QMetaType::fromType<T>() && !pv.is_null && !pv.is_shared)
        *static_cast<T *>(const_cast<void *>(slot.constData())) = value;
    else
        slot = Value(value);
}

} // namespace

void Statement::setParam(int index, const Value &value) { paramSlot(impl(m_impl), index) = value; }

void Statement::setParam(int index, Value &&value) { paramSlot(impl(m_impl), index) = std::move(value); }

void Statement::setTyped(int index, int value) { setInPlace(impl(m_impl), index, value); }
void Statement::setTyped(int index, double value) { setInPlace(impl(m_impl), index, value); }
void Statement::setTyped(int index, const QString &value) { setInPlace(impl(m_impl), index, value); }
void Statement::setTyped(int index, const QDateTime &value) { setInPlace(impl(m_impl), index, value); }

void Statement::setParam(const QString &name, const Value &value)
{
    auto &d = impl(m_impl);
    const QString key = name.toUpper();
    bool found = false;
    // The loop goes on after a match, so each mark of the name gets the value. Marks are in upper
    // case, hence the upper-case key: :Id and ID are the same parameter.
    for (int i = 0; i < d.marks.size(); ++i) {
        if (d.marks[i] == key) {
            d.params[size_t(i)] = value;
            found = true;
        }
    }
    if (!found)
        throw DbUsageError(u"Parâmetro %1 inexistente."_s.arg(name));
}

void Statement::setParams(const std::vector<Value> &values)
{
    auto &d = impl(m_impl);
    // Tested before the first assignment, so a throw leaves the parameters as they were. Fewer
    // values than parameters are accepted, and the remaining ones keep their earlier values.
    if (values.size() > d.params.size())
        throw DbUsageError(u"Foram passados %1 valores para %2 parâmetros."_s.arg(values.size()).arg(d.params.size()));
    for (size_t i = 0; i < values.size(); ++i)
        d.params[i] = values[i];
}

void Statement::setParams(std::vector<Value> &&values)
{
    auto &d = impl(m_impl);
    if (values.size() > d.params.size())
        throw DbUsageError(u"Foram passados %1 valores para %2 parâmetros."_s.arg(values.size()).arg(d.params.size()));
    // Moved one by one and not as a whole vector, because params must keep the size that prepare
    // gave it.
    for (size_t i = 0; i < values.size(); ++i)
        d.params[i] = std::move(values[i]);
}

void Statement::clearParams()
{
    auto &d = impl(m_impl);
    // Each parameter becomes null but the count stays. The input message and the quick kinds are
    // kept for the next run.
    std::fill(d.params.begin(), d.params.end(), Value());
}

const std::vector<ColumnInfo> &Statement::columns() const { return impl(m_impl).columns; }
int Statement::columnCount() const { return int(impl(m_impl).columns.size()); }

// Takes effect when a column is decoded, so a row already decoded into current does not change.
void Statement::setTextAsBytes(bool on) { impl(m_impl).textAsBytes = on; }
// fetch() looks at this for cursor rows; a one-row result is decoded within execute in either
// case.
void Statement::setDecodeOnDemand(bool on) { impl(m_impl).decodeOnDemand = on; }

int Statement::columnIndex(const QString &alias) const
{
    // -1 stands for an unknown alias; value() by alias turns it into an error.
    return impl(m_impl).columnByAlias.value(alias.toUpper(), -1);
}

void Statement::execute(Transaction &tr)
{
    auto &d = impl(m_impl);
    if (!tr.isActive())
        throw DbUsageError(u"A transação não está ativa."_s);
    if (!d.db->attachment)
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    // The previous result ends before its buffers are used again. Bound values are not cleared, so
    // a statement can be run repeatedly with only some of them changed.
    d.closeCursor();
    if (d.timestamps)
        d.timestamps->clear();
    // Taken only when it changes: a copy of the shared handle per run costs two atomic updates.
    if (d.tr != tr.handle())
        d.tr = tr.handle();
    d.affected = 0;
    d.affectedPending = false;
    // This may already create BLOBs in the transaction, before the command itself runs, and it
    // throws when a value cannot be sent.
    d.buildInput(tr);
    Status &st = d.st;
    ITransaction *t = tr.handle()->transaction;
    // A message without fields may have no bytes, and then there is no buffer to point to.
    void *inBuf = d.inBuffer.empty() ? nullptr : d.inBuffer.data();
    if (d.kind == StatementKind::Select || d.kind == StatementKind::SelectForUpdate) {
        // No row is read yet, so value() keeps throwing until fetch() has brought one.
        d.cursor = d.stmt->openCursor(st.get(), t, d.in, inBuf, d.out, 0);
        st.check();
        return;
    }
    // Columns without a cursor come from commands such as INSERT with RETURNING or EXECUTE
    // PROCEDURE: the engine writes their one row into outBuffer during the call. It is decoded at
    // once, and singleton makes fetch() hand it out a single time.
    if (!d.columns.empty()) {
        d.stmt->execute(st.get(), t, d.in, inBuf, d.out, d.outBuffer.data());
        st.check();
        d.decodeRow();
        d.singleton = true;
    } else {
        d.stmt->execute(st.get(), t, d.in, inBuf, nullptr, nullptr);
        st.check();
    }
    // Reached only when the run succeeded; after a throw above, rowsAffected() answers 0.
    d.affectedPending = d.kind == StatementKind::Insert || d.kind == StatementKind::Update || d.kind == StatementKind::Delete;
}

bool Statement::fetch()
{
    auto &d = impl(m_impl);
    // The row was decoded by execute and only has to be made current. The next call finds neither
    // singleton nor cursor and returns false.
    if (d.singleton) {
        d.singleton = false;
        d.hasRow = true;
        return true;
    }
    if (!d.cursor) {
        d.hasRow = false;
        return false;
    }
    Status &st = d.st;
    const int r = d.cursor->fetchNext(st.get(), d.outBuffer.data());
    st.check();
    if (r != IStatus::RESULT_OK) {
        // Closing at the end of the rows frees the cursor without waiting for the caller, and it
        // clears hasRow, so the last row can no longer be read.
        d.closeCursor();
        return false;
    }
    // On demand the row stays as bytes in outBuffer until value() or row() asks for it. The next
    // fetch writes over it, so it has to be read before that.
    if (d.decodeOnDemand)
        d.decoded = false;
    else
        d.decodeRow();
    d.hasRow = true;
    return true;
}

// A one-row result counts as open only until it is fetched; after that this is false although its
// row can still be read.
bool Statement::isOpen() const { return m_impl && (m_impl->cursor || m_impl->singleton); }

void Statement::closeCursor()
{
    if (m_impl)
        m_impl->closeCursor();
}

Value Statement::value(int column) const
{
    auto &d = impl(m_impl);
    if (!d.hasRow)
        throw DbUsageError(u"Nenhuma linha corrente."_s);
    // The first access decodes the entire row and keeps it, so further columns cost only a copy.
    // detail::decodedColumn decodes a single column instead.
    if (!d.decoded)
        d.decodeRow();
    if (column < 0 || column >= int(d.current.size()))
        throw DbUsageError(u"Coluna %1 inexistente."_s.arg(column));
    return d.current[size_t(column)];
}

Value Statement::value(const QString &alias) const
{
    const int i = columnIndex(alias);
    if (i < 0)
        throw DbUsageError(u"Coluna %1 inexistente."_s.arg(alias));
    return value(i);
}

Row Statement::row() const
{
    auto &d = impl(m_impl);
    if (!d.hasRow)
        throw DbUsageError(u"Nenhuma linha corrente."_s);
    if (!d.decoded)
        d.decodeRow();
    return d.current;
}

int Statement::rowsAffected() const
{
    auto &d = impl(m_impl);
    if (d.affectedPending) {
        // Cleared before the engine is asked, so the request is made once per run, even when it
        // fails, and later calls return the stored number.
        d.affectedPending = false;
        d.affected = int(d.stmt->getAffectedRecords(d.st.get()));
        d.st.check();
    }
    return d.affected;
}

ParsedSql parseNamedParameters(const QString &sql)
{
    // One pass copies the text and notes each mark in order. "a = :id and b = ?" becomes "a = ?
    // and b = ?" with the marks ID and an empty name. Quoted text and comments are copied unread,
    // so a colon or question mark within them is no parameter.
    ParsedSql r;
    r.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // Quoted text; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        // Both quotes of a pair are skipped, so in 'it''s :x' the text goes on to
                        // the last quote and :x is left alone.
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // When the closing quote is missing, j is n: the rest of the text is copied, i becomes
            // n + 1 and the loop ends.
            r.sql += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // The newline is not part of the comment and is copied by the next turn, so the line
            // after it stays outside the comment. Without a newline the comment runs to the end.
            const qsizetype e = sql.indexOf(u'\n', i);
            const qsizetype end = e < 0 ? n : e;
            r.sql += sql.mid(i, end - i);
            i = end;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype e = sql.indexOf(u"*/"_s, i + 2);
            const qsizetype end = e < 0 ? n : e + 2;
            r.sql += sql.mid(i, end - i);
            i = end;
        } else if (c == u'?') {
            r.marks << QString();
            r.sql += c;
            ++i;
        } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            // The first character was a letter or underscore, so a colon before a digit or a blank
            // is copied as ordinary text. From the second character on, digits and $ belong to the
            // name too.
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            r.marks << sql.mid(i + 1, j - i - 1).toUpper();
            r.sql += u'?';
            i = j;
        } else {
            r.sql += c;
            ++i;
        }
    }
    return r;
}

namespace detail {

RawColumn rawColumn(const Statement &st, int column)
{
    StatementImpl &d = impl(st.m_impl);
    if (!d.hasRow)
        throw DbUsageError(u"Nenhuma linha corrente."_s);
    // at() throws for an index out of range, a negative one included, so the unchecked access to
    // columns below is reached only with a valid index; both vectors have one entry per column.
    const FieldSlot &slot = d.outSlots.at(size_t(column));
    const ColumnInfo &c = d.columns[size_t(column)];
    RawColumn r;
    r.type = slot.type;
    r.scale = c.scale;
    r.subType = c.subType;
    r.octets = c.charSet == kCharsetOctets;
    r.null = *reinterpret_cast<const short *>(d.outBuffer.data() + slot.nullOffset) != 0;
    // Points into the statement's own row buffer and copies nothing, so it holds this row only
    // until the next fetch or execute. For a VARCHAR the data begins with the two-byte length, and
    // length is the width reserved.
    r.data = d.outBuffer.data() + slot.offset;
    r.length = slot.length;
    return r;
}

QByteArray blobBytes(const Statement &st, const RawColumn &column)
{
    // The first eight bytes of the field are taken as a BLOB id, so the column must be a BLOB that
    // is not null.
    ISC_QUAD id;
    std::memcpy(&id, column.data, sizeof id);
    return impl(st.m_impl).readBlob(id);
}

Value decodedColumn(const Statement &st, int column)
{
    StatementImpl &d = impl(st.m_impl);
    // The caller must have a current row. A row already decoded is served from current; otherwise
    // just this column is decoded and the result is not kept, so asking twice for a BLOB reads it
    // twice.
    if (d.decoded)
        return d.current.at(size_t(column));
    return d.decodeColumn(unsigned(column));
}

// Tells a reader of raw columns which encoding the text bytes have: Windows-1252 when true.
bool windows1252(const Statement &st) { return impl(st.m_impl).win1252; }

} // namespace detail

QString columnTypeName(ColumnType t)
{
    // There is no default case, so a compiler can warn when a new ColumnType has no name here.
    switch (t) {
    case ColumnType::Varchar: return u"VARCHAR"_s;
    case ColumnType::Char: return u"CHAR"_s;
    case ColumnType::SmallInt: return u"SMALLINT"_s;
    case ColumnType::Integer: return u"INTEGER"_s;
    case ColumnType::BigInt: return u"BIGINT"_s;
    case ColumnType::Float: return u"FLOAT"_s;
    case ColumnType::Double: return u"DOUBLE PRECISION"_s;
    case ColumnType::Numeric: return u"NUMERIC"_s;
    // In dialect 1 the type that holds both date and time is called DATE, so the plain name goes
    // to DateTime and the pure date gets the longer one.
    case ColumnType::DateTime: return u"DATE"_s;
    case ColumnType::Date: return u"DATE (dialeto 3)"_s;
    case ColumnType::Time: return u"TIME"_s;
    case ColumnType::TextBlob: return u"BLOB SUB_TYPE TEXT"_s;
    case ColumnType::BinaryBlob: return u"BLOB"_s;
    case ColumnType::Boolean: return u"BOOLEAN"_s;
    case ColumnType::Unknown: break;
    }
    return u"?"_s;
}

} // namespace vireo::db
