/*
 * Registers a run of works in a shared database the way a clerk at one workstation would, and
 * counts the outcome. registraObras attaches its own connection, makes it the session's database,
 * and for each index starts a work for an owner number, fills the open datasets, takes a permit
 * number, saves, and adds one certificate. The steps of a round build on each other: the
 * certificate needs the key of the work just saved. Both kinds of save go through one retry
 * helper, which adds its failures to the result that is returned at the end.
 */
#include "EstacaoCadastro.h"

#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Session.h"
#include "vireo/registration/CadastroDados.h"
#include "vireo/registration/FluxoCadastro.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace vireo::registration::estacao {

namespace {

void poe(db::Query *q, const QString &campo, const db::Value &v) { q->fieldByName(campo)->setValue(v); }

void preenche(CadastroDados &d, const QString &id, const QDateTime &hoje)
{
    // Owner data is written only while the owner row is being inserted; in any other state the row
    // keeps the values it has.
    if (d.queResponsavel->state() == db::DataSetState::Insert) {
        poe(d.queResponsavel, u"NM_RESPONSAVEL"_s, u"PROPRIETÁRIO "_s + id);
        poe(d.queResponsavel, u"NU_CEP"_s, u"01234567"_s);
        poe(d.queResponsavel, u"NM_ENDERECO"_s, u"DAS ACÁCIAS"_s);
        poe(d.queResponsavel, u"NM_BAIRRO"_s, u"JARDIM"_s);
        poe(d.queResponsavel, u"NM_CIDADE"_s, u"VILA TESTE"_s);
        poe(d.queResponsavel, u"CS_UF"_s, u"SC"_s);
        poe(d.queResponsavel, u"NU_ENDERECO"_s, u"12"_s);
    }
    // The work carries its owner's number, so that a link to another's work shows.
    poe(d.queObra, u"NM_OBRA"_s, u"OBRA "_s + id);
    poe(d.queObra, u"NU_CEP"_s, u"01234567"_s);
    poe(d.queObra, u"CS_UF"_s, u"PR"_s);
    poe(d.queObra, u"NM_BAIRRO"_s, u"CENTRO"_s);
    poe(d.queObra, u"NM_CIDADE"_s, u"SÃO JOSÉ"_s);
    poe(d.queObra, u"ID_MUNICIPIO"_s, u"41250"_s);
    poe(d.queObra, u"NM_ENDERECO"_s, u"AVENIDA BRASIL"_s);
    poe(d.queObra, u"NU_ENDERECO"_s, u"1500"_s);
    poe(d.queObra, u"DT_INICIO"_s, hoje);
    poe(d.queObra, u"CS_TIP_OCUP_CONSTR"_s, u"1"_s);
    poe(d.queObra, u"CS_TIP_CONSTR_CONSTR"_s, u"1"_s);
    poe(d.queObra, u"VL_AREA_CONSTR"_s, 80.0);
    poe(d.queObra, u"NU_UNIDADE"_s, 1);
    poe(d.queObra, u"NU_PAVIMENTO"_s, 1);
    poe(d.queObra, u"DT_ALVARA"_s, hoje);
    poe(d.queVinculo, u"TP_QUALIFIC_KELM"_s, u"51"_s);
}

// Presses the button until the action goes through; every failure is a message to the clerk.
template <class F>
void insiste(Resultado &r, F acao)
{
    // The action runs at most twenty times. A false return and a standard exception each add one
    // to r.erros, so a save that never succeeds leaves 20 errors there and ends in the throw
    // below.
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        try {
            if (acao())
                return;
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
        ++r.erros;
    }
    throw std::runtime_error("a save failed twenty times");
}

} // namespace

Resultado registraObras(const db::ConnectionParams &params, const QString &prefixo, int quantas)
{
    db::Database db = db::Database::attach(params);
    db::Session::registerDatabase(db);
    Resultado r;
    {
        // This inner block ends before the database is unregistered, so the workflow and then the
        // datasets it refers to are destroyed while the session still has its database.
        CadastroDados d;
        FluxoCadastro::Mensagens m;
        m.erro = [](const QString &texto) { qWarning("%s", qUtf8Printable(texto)); };
        m.aviso = [&r](const QString &) { ++r.avisos; };
        // Questions are answered with yes at once, since nobody sits at this station and a
        // question left open would stop the run.
        m.confirma = [](const QString &) { return true; };
        FluxoCadastro f(d, m);
        f.idUsuario = u"ESTACAO"_s;
        f.seqAlvara = true;
        f.seqHabitese = true;
        const QDateTime hoje(f.workDate, QTime(0, 0));
        d.filtraPorData(f.workDate.year(), f.workDate.month(), f.workDate);
        d.refreshDetalhes();

        QElapsedTimer relogio;
        relogio.start();
        for (int i = 0; i < quantas; ++i) {
            // The index is padded with zeros so that prefix and index together make 11 characters:
            // prefix "123" and index 7 give a width of 8 and the number "12300000007". An index
            // with more digits than the width makes the number longer.
            const QString id = prefixo + u"%1"_s.arg(i, 11 - int(prefixo.size()), 10, QChar(u'0'));
            f.alargaPeriodo();
            f.novaObraPara(u"3"_s, id);
            preenche(d, id, hoje);
            f.atribuiAlvara();
            insiste(r, [&] { return f.salva(); });
            // Reached only after salva returned true, because insiste otherwise throws.
            ++r.salvas;

            if (!f.antesDeInserirHabitese())
                throw std::runtime_error("the saved work has no key");
            // The row has to be in insert state before the workflow is told of it and before its
            // fields are set.
            d.queHabitese->insert();
            f.habiteseInserido();
            poe(d.queHabitese, u"CS_TIP_HABITESE"_s, u"P"_s);
            poe(d.queHabitese, u"DT_HABITESE"_s, hoje);
            poe(d.queHabitese, u"AREA"_s, 80.0);
            poe(d.queHabitese, u"TX_OBS"_s, id);
            insiste(r, [&] { return f.salvaHabitese(); });
            ++r.habiteses;
        }
        // Only the loop is timed, not the attaching or the first filter; 1500 ms become 1.5
        // seconds.
        r.segundos = relogio.elapsed() / 1000.0;
    }
    db::Session::unregisterDatabase(db);
    return r;
}

} // namespace vireo::registration::estacao
