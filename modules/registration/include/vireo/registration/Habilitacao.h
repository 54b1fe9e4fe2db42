#pragma once

namespace vireo::registration {

// Which commands of the registration view are enabled (and which form parts shown), from the
// states of its data sets: the rules the view applies at idle time, kept here so that they
// can be checked without a window.
struct Habilitacao
{
    // What the rules look at.
    struct Estado
    {
        int acesso = 1;            // the user's access level
        int linhas = 0;            // the list's row count
        int selecionadas = 0;      // rows selected in the grid
        bool masterNavegando = true;
        bool qbe = false;          // the list in query-by-example mode
        bool alvaraDaLinha = false;   // the list row has a permit number
        bool habiteseDaLinha = false; // and a certificate number
        bool browserOk = false;   // an HTML view is available for the documents
        bool responsavelEditando = false;
        bool responsavelInserindo = false;
        bool obraNavegando = true;
        bool obraEditando = false;
        bool obraInserindo = false;
        bool obraModificavel = false;
        bool obraVazia = true;
        bool obraTemChave = false;
        bool obraTemAlvara = false;
        bool vinculoEditando = false;
        bool habiteseEditando = false;
        bool habiteseTemNumero = false;
        bool qualificacao51 = false;
        bool seqAlvara = false;
        bool editorAlvaraVazio = true;
    };

    // The list page.
    bool emiteAlvaraLista = false;
    bool emiteHabiteseLista = false;
    bool dadosObra = false;
    bool novaObra = false;
    bool apagaObra = false;
    bool exportaImprime = false;
    // The form page.
    bool novoRegistro = false;
    bool apagaRegistro = false;
    bool salvaRegistro = false;
    bool cancelaAlteracoes = false;
    bool alternaFormGrid = false;
    bool emiteAlvara = false;
    bool emiteHabitese = false;
    bool controlesQbe = false;     // the QBE kind and number shown instead of the owner's
    bool tipoNumeroResponsavel = false;
    bool abaObra = false;
    bool dadosDaObra = false;      // work name, its sub-pages, the qualification
    bool abaConstrutor = false;
    bool atribuiAlvara = false;
    bool limpaAlvara = false;

    static Habilitacao de(const Estado &e);
};

} // namespace vireo::registration
