#pragma once

#include <QString>

namespace vireo::domain {

// Users' passwords are stored as a salted PBKDF2-HMAC-SHA256 hash, never reversibly. The
// stored text describes itself: "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash
// in base64, so the iteration count can grow without invalidating stored passwords.
class PasswordHash
{
public:
    static constexpr int DefaultIterations = 100000;
    static constexpr int SaltBytes = 16;
    static constexpr int HashBytes = 32;

    // A new stored text for password, with a fresh random salt.
    static QString hash(const QString &password, int iterations = DefaultIterations);
    // True when password is the one stored text was made from. A text that is not of this
    // format (for instance a scrambled password of an older database) never verifies.
    static bool verify(const QString &stored, const QString &password);
    // True when text has the format of a stored hash.
    static bool isHash(const QString &text);
};

} // namespace vireo::domain
