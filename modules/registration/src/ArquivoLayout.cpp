/*
 * Turns a user's login into the path of that user's own layout INI file and can drop the layout
 * section from it. The login is first escaped into a safe file name, then placed in the program
 * folder when a file can be created there, else in the user's configuration folder. An empty path
 * means the login has no layout file, and the reset accepts it as such.
 */
#include "vireo/registration/ArquivoLayout.h"

#include "vireo/os/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace vireo::registration {

QString ArquivoLayout::NomeSeguro(const QString &login)
{
    QString r;
    for (const char c : login.toUtf8()) {
        // Works on UTF-8 bytes, so "José" becomes "Jos%C3%A9". The dot, slashes and "%" itself are
        // escaped too, which keeps the name inside its folder and an escaped byte distinct from
        // typed text.
        const bool simples = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                             || c == '-';
        if (simples)
            r += QChar::fromLatin1(c);
        else
            r += u'%' + QString::number(quint8(c), 16).toUpper().rightJustified(2, u'0');
    }
    return r.isEmpty() ? u"_"_s : r;
}

QString ArquivoLayout::Caminho(const QString &login, const QString &pastaPrograma, bool pastaProgramaGravavel,
                               const QString &pastaConfiguracao)
{
    const QString nome = NomeSeguro(login) + u".ini"_s;
    // A login such as "vireo" would land on the application's own INI file, whatever its letter
    // case, so it gets no path.
    if (nome.compare(u"Vireo.INI"_s, Qt::CaseInsensitive) == 0)
        return {};
    const QString pasta = pastaProgramaGravavel ? pastaPrograma : pastaConfiguracao;
    return QDir(pasta).filePath(nome);
}

QString ArquivoLayout::Caminho(const QString &login, const QString &pastaPrograma)
{
    // Writable means a file can be made there (permission bits alone say little to root or ACLs).
    QTemporaryFile prova(QDir(pastaPrograma).filePath(u"layout-XXXXXX"_s));
    const bool gravavel = prova.open();
    QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!gravavel)
        QDir().mkpath(config);
    return Caminho(login, pastaPrograma, gravavel, config);
}

void ArquivoLayout::RestauraPadrao(const QString &caminho)
{
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return;
    os::IniFile(caminho).eraseSection(Secao());
}

} // namespace vireo::registration
