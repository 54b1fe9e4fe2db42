/*
 * Checks password hashes kept as one text of four parts joined by "$": scheme, iteration count,
 * salt and hash, the last two in base64. hash builds the text with a new salt each time, and
 * verify needs only that text and the typed password. isHash judges the form without a password.
 */
#include "vireo/domain/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vireo::domain::PasswordHash;

// A low count keeps the tests quick; the format carries it.
constexpr int kFew = 1000;

TEST(PasswordHash, VerifiesOnlyThePasswordItWasMadeFrom)
{
    const QString stored = PasswordHash::hash(u"senha1"_s, kFew);
    EXPECT_TRUE(PasswordHash::verify(stored, u"senha1"_s));
    // The password is neither trimmed nor folded to one case, and a prefix of it does not pass.
    for (const QString &wrong : {u"senha2"_s, u"Senha1"_s, u"senha1 "_s, u""_s, u"senha"_s})
        EXPECT_FALSE(PasswordHash::verify(stored, wrong)) << wrong.toStdString();
    EXPECT_FALSE(stored.contains(u"senha1"_s));
}

TEST(PasswordHash, EachHashHasItsOwnSalt)
{
    const QString a = PasswordHash::hash(u"ação"_s, kFew);
    const QString b = PasswordHash::hash(u"ação"_s, kFew);
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordHash::verify(a, u"ação"_s));
    EXPECT_TRUE(PasswordHash::verify(b, u"ação"_s));
}

TEST(PasswordHash, TheStoredTextDescribesItself)
{
    const QString stored = PasswordHash::hash(u"x"_s);
    const QStringList parts = stored.split(u'$');
    // The lines below index four parts, so a wrong count has to stop the test here.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], u"pbkdf2-sha256"_s);
    EXPECT_EQ(parts[1].toInt(), PasswordHash::DefaultIterations);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), PasswordHash::SaltBytes);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), PasswordHash::HashBytes);
    EXPECT_LE(stored.size(), 128); // fits USUARIOS.ID_PASS
    EXPECT_TRUE(PasswordHash::isHash(stored));
}

TEST(PasswordHash, TextsOfAnotherFormatNeverVerify)
{
    const QString good = PasswordHash::hash(u"abc"_s, kFew);
    const QStringList parts = good.split(u'$');
    // Apart from the first two, each text is the good one with a single part spoiled, so the
    // refusal comes from that part. "AAAA" is valid base64 but decodes to only three bytes.
    const QString bad[] = {
        u""_s,
        u"abc"_s, // a password stored in the clear
        u"sha1$1000$"_s + parts[2] + u'$' + parts[3],
        parts[0] + u"$0$"_s + parts[2] + u'$' + parts[3],
        parts[0] + u"$mil$"_s + parts[2] + u'$' + parts[3],
        parts[0] + u'$' + parts[1] + u"$%%%$"_s + parts[3],
        parts[0] + u'$' + parts[1] + u'$' + parts[2] + u"$AAAA"_s,
        parts[0] + u'$' + parts[1] + u'$' + parts[2],
    };
    for (const QString &b : bad) {
        EXPECT_FALSE(PasswordHash::verify(b, u"abc"_s)) << b.toStdString();
        EXPECT_FALSE(PasswordHash::isHash(b)) << b.toStdString();
    }
}
