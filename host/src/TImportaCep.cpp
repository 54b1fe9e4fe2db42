#include "vireo/host/TImportaCep.h"

#include "kvx/Messages.h"
#include "vireo/cep/ErroImportacao.h"
#include "vireo/cep/ImportacaoCep.h"
#include "vireo/domain/FileDialogHook.h"

#include <QApplication>
#include <QProgressDialog>

namespace vireo::host {

namespace {

// Bad lines shown in the message; the rest are counted.
constexpr int kRecusasMostradas = 10;

QString listaRecusas(const cep::ImportacaoCep::Resultado &r)
{
    QStringList linhas;
    for (const cep::ImportacaoCep::Recusa &x : r.recusas) {
        if (linhas.size() == kRecusasMostradas) {
            linhas << QStringLiteral("... e mais %1 linha(s).").arg(r.recusas.size() - kRecusasMostradas);
            break;
        }
        linhas << QStringLiteral("Linha %1: %2").arg(x.linha).arg(x.motivo);
    }
    return linhas.join(u'\r');
}

} // namespace

QString TImportaCep::textoAtualizacao()
{
    return QStringLiteral("Para a atualização da Tabela CEP, é necessário obter o programa específico para esta "
                          "finalidade, através do endereço indicado no Manual do Usuário.");
}

bool TImportaCep::Executa(QWidget *parent, db::Database &db)
{
    if (kvx::ShowConfirmation(textoAtualizacao() + QStringLiteral("\r\rCarregar agora a Tabela CEP de um arquivo "
                                                                  "de texto (CEP;Tipo;Logradouro;Bairro;UF;"
                                                                  "Município;GEx)?"))
        != kvx::mrYes)
        return false;
    const std::optional<QString> arquivo = domain::VireoLib::EscolheArquivo(
        {QStringLiteral("Arquivo da Tabela CEP"), QStringLiteral("Tabela CEP (*.txt *.csv);;Todos os arquivos (*)"),
         QString()});
    if (!arquivo)
        return false;
    cep::ImportacaoCep::Opcoes opcoes;
    switch (kvx::ShowQuestion(QStringLiteral("Substituir toda a Tabela CEP atual pelo conteúdo do arquivo?\r\r"
                                             "Não: os CEPs do arquivo são acrescentados aos atuais ou os "
                                             "atualizam."))) {
    case kvx::mrYes: opcoes.substituir = true; break;
    case kvx::mrNo: break;
    default: return false;
    }

    for (;;) {
        QProgressDialog progresso(QStringLiteral("Carregando a Tabela CEP..."), QStringLiteral("Cancelar"), 0, 1000,
                                  parent);
        progresso.setObjectName(QStringLiteral("frmProgressoCep"));
        progresso.setWindowTitle(QStringLiteral("Tabela CEP"));
        progresso.setWindowModality(Qt::WindowModal);
        progresso.setMinimumDuration(0);
        progresso.setAutoClose(false);
        progresso.setAutoReset(false);
        progresso.setValue(0);
        cep::ImportacaoCep importacao(db);
        importacao.setProgresso([&](qint64 lidos, qint64 total) {
            progresso.setValue(total > 0 ? int(lidos * 1000 / total) : 1000);
            QApplication::processEvents();
            return !progresso.wasCanceled();
        });
        cep::ImportacaoCep::Resultado r;
        try {
            r = importacao.importa(*arquivo, QString(), opcoes);
        } catch (const cep::ErroImportacao &e) {
            progresso.close();
            kvx::ShowError(e.message());
            return false;
        }
        progresso.close();
        if (r.cancelado) {
            kvx::ShowMessage(QStringLiteral("Carga cancelada: a Tabela CEP continua como estava."));
            return false;
        }
        if (!r.gravado) {
            // Nothing written: the user may keep the good lines.
            if (kvx::ShowErrorConfirmation(QStringLiteral("O arquivo tem %1 linha(s) com erro; nada foi gravado.\r\r")
                                               .arg(r.recusas.size())
                                           + listaRecusas(r)
                                           + QStringLiteral("\r\rGravar as demais linhas, ignorando as linhas com erro?"))
                != kvx::mrYes)
                return false;
            opcoes.ignorarErros = true;
            continue;
        }
        QString texto = QStringLiteral("Tabela CEP atualizada: %1 CEP(s) e %2 município(s) gravados.")
                            .arg(r.ceps)
                            .arg(r.municipios);
        if (!r.recusas.empty())
            texto += QStringLiteral("\r%1 linha(s) com erro ignorada(s).").arg(r.recusas.size());
        kvx::ShowMessage(texto);
        return true;
    }
}

} // namespace vireo::host
