#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace vireo {

// The base of every exception of the program: a message meant for whoever reads it (a user, an
// administrator at the command line), kept as it was given; what() holds the same text in UTF-8.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    ~Error() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The message an exception carries: message() of an Error, what() of any other exception.
// Untranslated; turning an error into the user's text is kvx::ErrorText.
QString messageOf(const std::exception &error);

} // namespace vireo
