#pragma once

#include <QString>

#include <functional>

namespace vireo::ui {

enum class CharCase { Normal, Upper, Lower };

// What an edit lets the user type: the case letters are turned to, the characters it accepts
// and how many fit. Typed and pasted text go through the same rules.
class TextFilter
{
public:
    CharCase charCase() const { return m_case; }
    void setCharCase(CharCase c) { m_case = c; }

    // Only these characters are accepted (empty: every character); a predicate, when set,
    // decides instead.
    const QString &allowedCharacters() const { return m_allowed; }
    void setAllowedCharacters(const QString &chars) { m_allowed = chars; }
    using Predicate = std::function<bool(QChar)>;
    void setPredicate(Predicate accepts) { m_accepts = std::move(accepts); }

    // 0: no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }

    bool accepts(QChar c) const;
    QString applyCase(const QString &text) const;
    // Turns text into what the edit holds (case applied); false when a character is refused
    // or the text is too long.
    bool filter(QString &text) const;

private:
    CharCase m_case = CharCase::Normal;
    QString m_allowed;
    Predicate m_accepts;
    int m_maxLength = 0;
};

} // namespace vireo::ui
