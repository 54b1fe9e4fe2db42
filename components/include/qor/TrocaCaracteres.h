#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace qor {

// The code page of a text.
enum class TCaracterSet { ctWindows, ctDOS };

// One row of the conversion table: the character in code page 850, the same character in
// code page 1252, and its plain replacement.
struct LinhaTroca
{
    unsigned char dos;
    unsigned char windows;
    char simples;
};

const std::array<LinhaTroca, 57> &TabelaTroca();

// Text form. Every character found in the table column of the given code page is replaced:
// with convert, by the same character as the other code page has it (the result is then to
// be written in that code page: for ctWindows "´" and "¨" become "'" and "\"", for ctDOS the
// reverse; accented letters stay the same letters); without convert, by the plain
// replacement. Other characters are kept.
QString TrocaCaracteres(const QString &texto, TCaracterSet set, bool converte);

// Byte form, on single-byte text in the given code page: with convert the result is the
// bytes of the other code page for the characters of the table.
QByteArray TrocaCaracteresBytes(const QByteArray &texto, TCaracterSet set, bool converte);

} // namespace qor
