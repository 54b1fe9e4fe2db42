#pragma once

#include <QString>

namespace vireo::registration {

using namespace Qt::StringLiterals;

// The per-user file the list's layout is kept in (section [GRID]): the login's name plus
// ".ini". A login is free text, so the name keeps letters, digits, "_" and "-" and writes any
// other character as "%XX" of its UTF-8 bytes.
class ArquivoLayout
{
public:
    static QString Secao() { return u"GRID"_s; }
    static QString NomeSeguro(const QString &login);
    // The file in the program folder, or in the user's configuration folder when the program
    // folder cannot be written. Empty (no layout kept) for a name that would be the program's
    // own settings file, whatever the case of its letters.
    static QString Caminho(const QString &login, const QString &pastaPrograma, bool pastaProgramaGravavel,
                           const QString &pastaConfiguracao);
    // As above, deciding where from the folders themselves.
    static QString Caminho(const QString &login, const QString &pastaPrograma);
    // Back to the design layout: only the [GRID] section of the file goes.
    static void RestauraPadrao(const QString &caminho);
};

} // namespace vireo::registration
