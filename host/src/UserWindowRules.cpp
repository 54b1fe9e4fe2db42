/*
 * Supplies the texts of the user window and decides whether the selected user may be deleted. An
 * empty string from deleteRefusal means there is no objection.
 */
#include "vireo/host/UserWindowRules.h"

using namespace Qt::StringLiterals;

namespace vireo::host {

// The row count comes first: with a single row the answer is about the last user, even when that
// is the logged one. The logins are compared exactly, case included, so both must come in the same
// spelling.
QString UserWindowRules::deleteRefusal(int rowCount, const QString &selectedLogin, const QString &loggedUser)
{
    if (rowCount == 1)
        return u"Deve existir pelo menos 1 usuário no Sistema"_s;
    if (selectedLogin == loggedUser)
        return u"Você não pode se excluir do Sistema"_s;
    return QString();
}

QString UserWindowRules::insertedMessage(const QString &initialPassword)
{
    return u"Quando da inclusão de usuário, a senha atribuida inicialmente é a palavra \""_s + initialPassword
           + u"\" (em letras minúsculas).\r\rSomente o próprio usuário poderá alterá-la."_s;
}

QString UserWindowRules::accessLevelHint()
{
    return u"Níveis de Acesso:\n"
            "1 - Consulta, emissão de documentos e relatórios.\n"
            "2 - Cadastramentos.\n"
            "3 - Administrador do Sistema."_s;
}

QString UserWindowRules::emptyLoginMessage() { return u"A identificação do usuário deve ser informada."_s; }

QString UserWindowRules::duplicateLoginMessage() { return u"Usuário já cadastrado."_s; }

QString UserWindowRules::lastAdministratorMessage()
{
    return u"Deve existir pelo menos 1 usuário com nível de acesso 3 - Administrador do Sistema.\r\r"
           u"Dê o nível 3 a outro usuário antes de mudar o nível deste."_s;
}

} // namespace vireo::host
