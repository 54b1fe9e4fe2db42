/*
 * Tells whether the HTML viewer can be used, judged by two files of the Qt WebEngine installation:
 * the widgets library and its helper process. EstadoDoVisualizadorHtml asks a replacement probe
 * first, if one is set, and otherwise inspects the files. VerificaIE turns that state into a yes
 * or no and can show the user an error.
 */
#include "vireo/domain/VerificaIE.h"

#include "kvx/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

namespace {

// The probe lives in a function-local static, built on first use, so it is ready even for a call
// made during static initialisation.
std::function<EstadoVisualizadorHtml()> &sonda()
{
    static std::function<EstadoVisualizadorHtml()> s;
    return s;
}

QFileInfo biblioteca()
{
#ifdef Q_OS_WIN
    return QFileInfo(QDir(QLibraryInfo::path(QLibraryInfo::BinariesPath)).filePath(u"Qt6WebEngineWidgets.dll"_s));
#else
    return QFileInfo(QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath(u"libQt6WebEngineWidgets.so.6"_s));
#endif
}

QFileInfo processoAuxiliar()
{
#ifdef Q_OS_WIN
    const QString nome = u"QtWebEngineProcess.exe"_s;
#else
    const QString nome = u"QtWebEngineProcess"_s;
#endif
    return QFileInfo(QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(nome));
}

} // namespace

EstadoVisualizadorHtml EstadoDoVisualizadorHtml()
{
    if (sonda())
        return sonda()();
    const QFileInfo lib = biblioteca();
    const QFileInfo proc = processoAuxiliar();
    // Absence is tested first, because a missing file also fails the readable and executable tests
    // and would be reported as Inacessivel.
    if (!lib.exists() || !proc.exists())
        return EstadoVisualizadorHtml::Ausente;
    if (!lib.isReadable() || !proc.isExecutable())
        return EstadoVisualizadorHtml::Inacessivel;
    return EstadoVisualizadorHtml::Disponivel;
}

// Passing an empty function removes the probe and brings the file check back.
void DefineSondaVisualizadorHtml(std::function<EstadoVisualizadorHtml()> s) { sonda() = std::move(s); }

bool VerificaIE(bool mostrarMensagens)
{
    switch (EstadoDoVisualizadorHtml()) {
    case EstadoVisualizadorHtml::Disponivel:
        return true;
    case EstadoVisualizadorHtml::Ausente:
        if (mostrarMensagens)
            kvx::ShowError(u"O Internet Explorer não está instalado ou a versão é anterior a 3.0.\r"
                            "Instale ou substitua por uma versão mais atual. Caso contrário, as opções "
                            "de Impressão de Alvará/Habite-se ficarão desabilitadas."_s);
        return false;
    case EstadoVisualizadorHtml::Inacessivel:
        if (mostrarMensagens)
            kvx::ShowError(u"Para acessar este módulo, é necessário que \ro uauário possuia privilégio "
                            "de Administrador do Windows."_s);
        return false;
    }
    return false;
}

} // namespace vireo::domain::VireoLib
