#pragma once

#include "vireo/db/Value.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>

namespace vireo::db {

class DataSet;
struct FormatSettings;

enum class FieldType {
    Unknown,
    String,    // VARCHAR
    FixedChar, // CHAR
    SmallInt,
    Integer,
    Word,
    LargeInt,
    Float,
    Currency,
    BCD,       // exact NUMERIC/DECIMAL, held as decimal text with "."
    Boolean,
    Date,
    Time,
    DateTime,  // dialect-1 DATE or TIMESTAMP
    Memo,      // text BLOB
    Blob,      // binary BLOB
    Bytes,     // CHAR/VARCHAR of OCTETS
};

enum class FieldKind { Data, Calculated, Lookup };

// One column of a data set (or a value the owner computes for each row). Owned by its data
// set; the pointer stays valid while the data set keeps a field of that name.
class Field
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_name; }
    FieldKind fieldKind() const { return m_kind; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }
    // Characters for text, 0 when unbounded.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int scale() const { return m_scale; }
    void setScale(int scale) { m_scale = scale; }
    // Position among the data set's fields.
    int index() const;

    // "TABLE.COLUMN" of the column the value comes from; empty for an expression.
    const QString &origin() const { return m_origin; }
    void setOrigin(const QString &origin)
    {
        m_origin = origin;
        m_ownOrigin = true;
    }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    // The label, for messages about the field.
    QString displayName() const { return displayLabel(); }
    // Picture for the display text: numbers "#,##0.00", dates "dd/mm/yyyy" (FormatSettings).
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    const QString &editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }

    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Part of the key that locates the row when changes are written.
    bool isKey() const { return m_key; }
    void setKey(bool key) { m_key = key; }

    // Gives the focus to the control that shows the field (a row refused for this field).
    void focusControl();

    bool isBlob() const { return m_type == FieldType::Memo || m_type == FieldType::Blob; }
    bool isText() const;
    bool isNumeric() const;
    bool isDateTime() const;
    // True when the field can take a value now (its data set edits and it is not read-only).
    bool canModify() const;

    // The value of the current row (of the row being edited, while editing).
    Value value() const;
    // Converted to the field's type; text longer than the size is cut; empty text is null.
    // Throws DataSetError when the data set is not editing or the value does not fit.
    void setValue(const Value &value);
    bool isNull() const { return db::isNull(value()); }
    void clear() { setValue(Value()); }
    // The value as the row was read (or last written); null for a new row.
    Value oldValue() const;
    Value newValue() const { return value(); }

    // The value as text, and from text, with the data set's format settings.
    QString asString() const;
    void setAsString(const QString &text);
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    void setAsInteger(int v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDateTime(const QDateTime &v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }

    // The text an editor shows (onGetText with displayText false, else asString), the text a
    // grid or label shows (onGetText with true, else the display format), and typed text
    // (onSetText, else setAsString).
    QString text() const;
    QString displayText() const;
    void setText(const QString &text);

    // Text of any value of this field, without the text events.
    QString formatValue(const Value &value, bool display) const;
    // A value of this field from text; throws DataSetError with the user's message. The one
    // reader of text for numbers, dates, times and booleans: convert() hands text to it.
    Value parseText(const QString &text) const;
    // A value converted to the field's type; throws DataSetError when it does not fit.
    Value convert(const Value &value) const;

    // Calculated fields: the value of the row being read, computed by the owner.
    using Calculation = std::function<Value(DataSet &)>;
    void setCalculation(Calculation calc) { m_calc = std::move(calc); }
    const Calculation &calculation() const { return m_calc; }

    // Lookup fields: the value of resultField in lookupDataSet at the row whose
    // lookupKeyFields equal this data set's keyFields (names separated by ";").
    void setLookup(DataSet *lookupDataSet, const QString &lookupKeyFields, const QString &lookupResultField,
                   const QString &keyFields);
    DataSet *lookupDataSet() const;
    const QString &lookupKeyFields() const { return m_lookupKeyFields; }
    const QString &lookupResultField() const { return m_lookupResultField; }
    const QString &keyFields() const { return m_keyFields; }

    // Events. onValidate may throw to refuse a new value (it is not stored then).
    std::function<void(Field &)> onChange;
    std::function<void(Field &, const Value &newValue)> onValidate;
    std::function<void(const Field &, QString &text, bool displayText)> onGetText;
    std::function<void(Field &, const QString &text)> onSetText;

private:
    friend class DataSet;
    friend class Query;
    Field(DataSet *dataSet, const QString &name, FieldType type, FieldKind kind, int size);
    const FormatSettings &formats() const;
    // Whether the type's values are read from text (numbers, dates, times, booleans).
    bool parsesText() const;

    DataSet *m_dataSet;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    int m_size;
    int m_scale = 0;
    QString m_origin;
    QString m_label;
    QString m_displayFormat;
    QString m_editFormat;
    int m_displayWidth = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_key = false;
    Calculation m_calc;
    QPointer<DataSet> m_lookupDataSet;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    QString m_keyFields;

    int m_column = -1;      // slot in the row, data fields only
    bool m_declared = false; // declared by the owner: kept when a statement lacks its column
    bool m_bound = false;    // matched to a column at the last open
    bool m_ownOrigin = false; // set by the owner, kept over the column's
};

QString fieldTypeName(FieldType type);

} // namespace vireo::db
