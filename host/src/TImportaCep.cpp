/*
 * Leads the user through loading the postal code table from a text file: confirmation, choice of
 * file, replace or merge, and then the import under a progress dialog. The importer does the
 * reading and writing and reports back in a result, which is turned into messages here. If bad
 * lines kept it from writing anything, the user may agree to skip them, and the import runs a
 * second time with that option set.
 */
#include "vireo/host/TImportaCep.h"

#include "kvx/Messages.h"
#include "vireo/cep/ErroImportacao.h"
#include "vireo/cep/ImportacaoCep.h"
#include "vireo/domain/FileDialogHook.h"

#include <QApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

// Bad lines shown in the message; the rest are counted.
constexpr int kRecusasMostradas = 10;

// Lists the refusals one per line, up to the limit: with 13 of them, ten are shown, followed by
// "... e mais 3 linha(s)."
QString listaRecusas(const cep::ImportacaoCep::Resultado &r)
{
    QStringList linhas;
    for (const cep::ImportacaoCep::Recusa &x : r.recusas) {
        if (linhas.size() == kRecusasMostradas) {
            linhas << u"... e mais %1 linha(s)."_s.arg(r.recusas.size() - kRecusasMostradas);
            break;
        }
        linhas << u"Linha %1: %2"_s.arg(x.linha).arg(x.motivo);
    }
    return linhas.join(u'\r');
}

} // namespace

QString TImportaCep::textoAtualizacao()
{
    return u"Para a atualização da Tabela CEP, é necessário obter o programa específico para esta "
            "finalidade, através do endereço indicado no Manual do Usuário."_s;
}

// Returns true only after the table was written; cancelling at any step, declining or failing
// returns false.
bool TImportaCep::Executa(QWidget *parent, db::Database &db)
{
    if (kvx::ShowConfirmation(textoAtualizacao() + u"\r\rCarregar agora a Tabela CEP de um arquivo "
                                                    "de texto (CEP;Tipo;Logradouro;Bairro;UF;"
                                                    "Município;GEx)?"_s)
        != kvx::mrYes)
        return false;
    const std::optional<QString> arquivo = domain::VireoLib::EscolheArquivo(
        {u"Arquivo da Tabela CEP"_s, u"Tabela CEP (*.txt *.csv);;Todos os arquivos (*)"_s,
         QString()});
    if (!arquivo)
        return false;
    cep::ImportacaoCep::Opcoes opcoes;
    // Three outcomes: yes replaces, no merges, and anything else, such as closing the question,
    // abandons the load.
    switch (kvx::ShowQuestion(u"Substituir toda a Tabela CEP atual pelo conteúdo do arquivo?\r\r"
                               "Não: os CEPs do arquivo são acrescentados aos atuais ou os "
                               "atualizam."_s)) {
    case kvx::mrYes: opcoes.substituir = true; break;
    case kvx::mrNo: break;
    default: return false;
    }

    // Each pass builds a new dialog and importer, while the file and the options chosen so far
    // carry over. Only the skip-errors path repeats.
    for (;;) {
        QProgressDialog progresso(u"Carregando a Tabela CEP..."_s, u"Cancelar"_s, 0, 1000,
                                  parent);
        progresso.setObjectName(u"frmProgressoCep"_s);
        progresso.setWindowTitle(u"Tabela CEP"_s);
        progresso.setWindowModality(Qt::WindowModal);
        progresso.setMinimumDuration(0);
        // By default the dialog would reset and hide itself on reaching its maximum, which may
        // happen before the import has returned.
        progresso.setAutoClose(false);
        progresso.setAutoReset(false);
        progresso.setValue(0);
        cep::ImportacaoCep importacao(db);
        importacao.setProgresso([&](qint64 lidos, qint64 total) {
            // Progress is in thousandths: 512 of 2048 gives 250. A total of zero shows as complete
            // and avoids the division.
            progresso.setValue(total > 0 ? int(lidos * 1000 / total) : 1000);
            // The import runs in this thread, so without this the Cancel button would never react.
            // Returning false asks the importer to stop.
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
        // Asks the result and not the dialog, because closing a QProgressDialog counts as
        // cancelling it.
        if (r.cancelado) {
            kvx::ShowMessage(u"Carga cancelada: a Tabela CEP continua como estava."_s);
            return false;
        }
        if (r.nadaAproveitado) {
            kvx::ShowError(cep::ImportacaoCep::textoNadaAproveitado() + u"\r\r"_s + listaRecusas(r));
            return false;
        }
        if (!r.gravado) {
            // Nothing written: the user may keep the good lines.
            if (kvx::ShowErrorConfirmation(u"O arquivo tem %1 linha(s) com erro; nada foi gravado.\r\r"_s
                                               .arg(r.recusas.size())
                                           + listaRecusas(r)
                                           + u"\r\rGravar as demais linhas, ignorando as linhas com erro?"_s)
                != kvx::mrYes)
                return false;
            // Set only with the user's consent; the next pass reads the file again from the start.
            opcoes.ignorarErros = true;
            continue;
        }
        QString texto = u"Tabela CEP atualizada: %1 CEP(s) e %2 município(s) gravados."_s
                            .arg(r.ceps)
                            .arg(r.municipios);
        if (!r.recusas.empty())
            texto += u"\r%1 linha(s) com erro ignorada(s)."_s.arg(r.recusas.size());
        kvx::ShowMessage(texto);
        return true;
    }
}

} // namespace vireo::host
