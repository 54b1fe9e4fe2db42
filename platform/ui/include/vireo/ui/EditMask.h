#pragma once

#include <QChar>
#include <QString>
#include <QVector>

namespace vireo::ui {

// An edit mask in the desktop platform's notation, "mask;save literals;blank", for example
// "99\.999\.999\/9999\-99;0; ": 0 a required digit, 9 an optional digit, # a digit or sign,
// L/l a letter, A/a a letter or digit, C/c any character (capitals required), > < <> case,
// \ the next character as it is, : and / the time and date separators, _ a blank; any other
// character is a literal. With save literals 0 the stored value holds only what was typed.
class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_positions.isEmpty(); }
    const QString &source() const { return m_source; }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blankChar() const { return m_blank; }
    // Number of character positions of the edit text.
    int length() const { return int(m_positions.size()); }

    // The same mask in QLineEdit::setInputMask notation.
    QString inputMask() const;
    // The stored value of an edit's displayText(): blank positions become spaces, trailing
    // blanks go, literals stay only when saved; empty when nothing was typed.
    QString valueFromText(const QString &displayText) const;
    // The edit text showing a stored value (with or without its literals).
    QString textFromValue(const QString &value) const;
    // True when every required position of the text holds a character.
    bool isComplete(const QString &displayText) const;

private:
    struct Position
    {
        QChar literal;      // the character of a literal position
        QChar qtCode;       // mask character for QLineEdit, null for a literal
        bool required = false;
    };
    QString m_source;
    QVector<Position> m_positions;
    QString m_qtMask;
    bool m_saveLiterals = true;
    QChar m_blank = u'_';
};

} // namespace vireo::ui
