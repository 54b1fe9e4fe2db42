#include "vireo/host/UserWindowRules.h"

namespace vireo::host {

QString UserWindowRules::deleteRefusal(int rowCount, const QString &selectedLogin, const QString &loggedUser)
{
    if (rowCount == 1)
        return QStringLiteral("Deve existir pelo menos 1 usuário no Sistema");
    if (selectedLogin == loggedUser)
        return QStringLiteral("Você não pode se excluir do Sistema");
    return QString();
}

QString UserWindowRules::insertedMessage(const QString &initialPassword)
{
    return QStringLiteral("Quando da inclusão de usuário, a senha atribuida inicialmente é a palavra \"") + initialPassword
           + QStringLiteral("\" (em letras minúsculas).\r\rSomente o próprio usuário poderá alterá-la.");
}

QString UserWindowRules::accessLevelHint()
{
    return QStringLiteral("Níveis de Acesso:\n"
                          "1 - Consulta, emissão de documentos e relatórios.\n"
                          "2 - Cadastramentos.\n"
                          "3 - Administrador do Sistema.");
}

QString UserWindowRules::emptyLoginMessage() { return QStringLiteral("A identificação do usuário deve ser informada."); }

QString UserWindowRules::duplicateLoginMessage() { return QStringLiteral("Usuário já cadastrado."); }

} // namespace vireo::host
