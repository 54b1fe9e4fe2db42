/*
 * Derives the enable flags of the registration screen from one Estado snapshot and nothing else.
 * Some results, such as novoRegistro, salvaRegistro and dadosDaObra, feed later ones, so the order
 * of the assignments matters.
 */
#include "vireo/registration/Habilitacao.h"

namespace vireo::registration {

Habilitacao Habilitacao::de(const Estado &e)
{
    Habilitacao h;
    const bool temLinhas = e.linhas > 0;
    // The documents need the HTML view on the list page too: without it printing would fail.
    h.emiteAlvaraLista = e.browserOk && (e.selecionadas > 1 || (temLinhas && e.alvaraDaLinha));
    // Several selected rows are enough by themselves; with one or none, the current row must have
    // the document.
    h.emiteHabiteseLista = e.browserOk && (e.selecionadas > 1 || (temLinhas && e.habiteseDaLinha));
    h.dadosObra = temLinhas;
    h.novaObra = e.acesso > 1 && e.masterNavegando && !e.qbe;
    h.apagaObra = e.acesso > 1 && temLinhas && e.masterNavegando && !e.qbe;
    h.exportaImprime = temLinhas;

    h.novoRegistro = e.obraNavegando && e.obraModificavel;
    h.apagaRegistro = h.novoRegistro && !e.obraVazia;
    // An edit in progress in any of the three enables saving and, further down, blocks the
    // documents and the form/grid switch.
    h.salvaRegistro = e.responsavelEditando || e.obraEditando || e.vinculoEditando;
    h.cancelaAlteracoes = e.qbe || h.salvaRegistro;
    h.alternaFormGrid = !h.salvaRegistro;
    h.emiteAlvara = e.browserOk && e.obraTemAlvara && !e.obraEditando && !h.salvaRegistro;
    h.emiteHabitese = e.browserOk && e.habiteseTemNumero && !e.habiteseEditando && !h.salvaRegistro;
    h.controlesQbe = e.qbe;
    h.tipoNumeroResponsavel = e.responsavelInserindo;
    h.abaObra = (!e.responsavelInserindo && !e.qbe) || e.obraInserindo;
    h.dadosDaObra = e.obraTemChave || e.obraInserindo;
    h.abaConstrutor = !e.qualificacao51;
    // This and limpaAlvara share their conditions and split on the editor being empty, so they are
    // never both on.
    h.atribuiAlvara = h.dadosDaObra && e.seqAlvara && e.editorAlvaraVazio;
    h.limpaAlvara = h.dadosDaObra && e.seqAlvara && !e.editorAlvaraVazio;
    return h;
}

} // namespace vireo::registration
