/*
 * Finds the logged-in user by way of the main window: climbs from a component to the top of its
 * parent chain, reads the login from the second panel of the status bar and looks it up in
 * USUARIOS.
 */
#include "vireo/domain/VireoLibMain.h"

#include "Library.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

using detail::applicationDatabase;
using detail::asInt32;

QObject *PegaComponenteDoMain(QObject *componente, const QString &nome)
{
    if (!componente)
        return nullptr;
    QObject *top = componente;
    while (top->parent())
        top = top->parent();
    return top->findChild<QObject *>(nome);
}

// For "User: ANA" the colon is at 4, so the text from 6 on, "ANA", is returned; without a colon
// the result is empty.
QString LoginDoPainel(const QString &painel)
{
    const qsizetype colon = painel.indexOf(u':');
    if (colon < 0)
        return QString();
    // The colon and the blank after it are skipped.
    return painel.mid(colon + 2);
}

bool PegaUsuarioLogado(QObject *componente, TRegUser &usuario)
{
    QObject *status = PegaComponenteDoMain(componente, u"stbMain"_s);
    if (!status)
        return false;
    const QStringList panels = status->property("Panels").toStringList();
    const QString login = LoginDoPainel(panels.value(1));

    db::Database db = applicationDatabase();
    const std::vector<db::Row> rows = db.autoRun([&](db::Transaction &t) {
        return t.queryAll(u"SELECT TX_NOME, TX_EMAIL, CS_ACESSO FROM USUARIOS WHERE ID_USUARIO = ?"_s,
                          {login});
    });
    TRegUser r;
    r.IdUsuario = login;
    if (rows.empty()) {
        // A login without a row still counts as success, with access 1 and no name or e-mail.
        r.CsAcesso = 1;
    } else {
        r.TxNome = rows.front()[0].toString();
        r.TxEmail = rows.front()[1].toString();
        r.CsAcesso = asInt32(rows.front()[2]);
    }
    usuario = r;
    return true;
}

} // namespace vireo::domain::VireoLib
