/*
 * Turns a password into a text that can be stored, and checks a password against such a text. The
 * text has four parts joined by $: scheme, iteration count, salt and derived key, the last two in
 * base64. Verification reads count and salt back from it, so texts made with different counts keep
 * working.
 */
#include "vireo/domain/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

// Part of each stored text: after a change here, parse refuses the texts already stored.
const QString kScheme = u"pbkdf2-sha256"_s;
// Enough for any stored text while keeping a forged one from costing minutes.
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              PasswordHash::HashBytes);
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, Parsed &out)
{
    // The base64 alphabet has no $, so a well-formed text splits into exactly four parts.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > kMaxIterations)
        return false;
    // Aborts on invalid characters instead of skipping them, and refuses an empty result.
    const auto decode = [](const QString &text, QByteArray &bytes) {
        auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        bytes = *r;
        return !bytes.isEmpty();
    };
    return decode(parts[2], out.salt) && decode(parts[3], out.hash) && out.hash.size() == PasswordHash::HashBytes;
}

} // namespace

static_assert(PasswordHash::SaltBytes % 4 == 0, "the salt is filled in 32-bit words");

QString PasswordHash::hash(const QString &password, int iterations)
{
    // A count that parse would refuse is replaced by the default, so hash does not produce a text
    // that verify rejects for its count.
    if (iterations < 1 || iterations > kMaxIterations)
        iterations = DefaultIterations;
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    const QByteArray key = derive(password, salt, iterations);
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
           + QString::fromLatin1(key.toBase64());
}

bool PasswordHash::verify(const QString &stored, const QString &password)
{
    Parsed p;
    if (!parse(stored, p))
        return false;
    const QByteArray key = derive(password, p.salt, p.iterations);
    // Compare every byte, so the time taken says nothing about where they differ.
    unsigned char diff = 0;
    // parse has already made sure that the stored hash has HashBytes bytes, so the index stays in
    // range.
    for (int i = 0; i < HashBytes; ++i)
        diff |= static_cast<unsigned char>(key[i] ^ p.hash[i]);
    return diff == 0;
}

bool PasswordHash::isHash(const QString &text)
{
    Parsed p;
    return parse(text, p);
}

} // namespace vireo::domain
