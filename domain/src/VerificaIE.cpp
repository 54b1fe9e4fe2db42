#include "vireo/domain/VerificaIE.h"

#include "kvx/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace vireo::domain::VireoLib {

namespace {

std::function<EstadoVisualizadorHtml()> &sonda()
{
    static std::function<EstadoVisualizadorHtml()> s;
    return s;
}

QFileInfo biblioteca()
{
#ifdef Q_OS_WIN
    return QFileInfo(QDir(QLibraryInfo::path(QLibraryInfo::BinariesPath)).filePath(QStringLiteral("Qt6WebEngineWidgets.dll")));
#else
    return QFileInfo(QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath(QStringLiteral("libQt6WebEngineWidgets.so.6")));
#endif
}

QFileInfo processoAuxiliar()
{
#ifdef Q_OS_WIN
    const QString nome = QStringLiteral("QtWebEngineProcess.exe");
#else
    const QString nome = QStringLiteral("QtWebEngineProcess");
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
    if (!lib.exists() || !proc.exists())
        return EstadoVisualizadorHtml::Ausente;
    if (!lib.isReadable() || !proc.isExecutable())
        return EstadoVisualizadorHtml::Inacessivel;
    return EstadoVisualizadorHtml::Disponivel;
}

void DefineSondaVisualizadorHtml(std::function<EstadoVisualizadorHtml()> s) { sonda() = std::move(s); }

bool VerificaIE(bool mostrarMensagens)
{
    switch (EstadoDoVisualizadorHtml()) {
    case EstadoVisualizadorHtml::Disponivel:
        return true;
    case EstadoVisualizadorHtml::Ausente:
        if (mostrarMensagens)
            kvx::ShowError(QStringLiteral("O Internet Explorer não está instalado ou a versão é anterior a 3.0.\r"
                                          "Instale ou substitua por uma versão mais atual. Caso contrário, as opções "
                                          "de Impressão de Alvará/Habite-se ficarão desabilitadas."));
        return false;
    case EstadoVisualizadorHtml::Inacessivel:
        if (mostrarMensagens)
            kvx::ShowError(QStringLiteral("Para acessar este módulo, é necessário que \ro uauário possuia privilégio "
                                          "de Administrador do Windows."));
        return false;
    }
    return false;
}

} // namespace vireo::domain::VireoLib
