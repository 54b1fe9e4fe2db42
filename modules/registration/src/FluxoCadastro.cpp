/*
 * Carries the editing of responsibles, works, links and certificates from a new row to the stored
 * one, over the queries held by CadastroDados. Input is checked first, then written through the
 * update statements in one unit of work, and the edits are cancelled and read back after the
 * commit. Permit and certificate numbers are only proposed while editing and drawn from their
 * generators at the save. The proposals are remembered meanwhile, to tell a proposed number from a
 * typed one. A certificate needs a stored work, so pending edits are saved before one is inserted.
 */
#include "vireo/registration/FluxoCadastro.h"

#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/UpdateSql.h"
#include "vireo/db/WorkScope.h"
#include "vireo/domain/CamposDoDataSet.h"
#include "vireo/domain/Criticas.h"
#include "vireo/domain/NumberText.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/registration/CadastroDados.h"
#include "vireo/registration/Valores.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace vireo::registration {

namespace dom = vireo::domain::VireoLib;

namespace {

// Callers use the result at once without a test, so the name has to be a field of that query.
db::Field *campo(db::Query *q, const QString &nome) { return q->fieldByName(nome); }
// Trimmed, so a field holding only blanks counts as empty in the checks below.
QString texto(db::Query *q, const QString &nome) { return q->fieldByName(nome)->asString().trimmed(); }

// Writes a field only when the value differs: a write would put a browsing row in edit and
// wake every control bound to it.
void poe(db::Field *f, const db::Value &v)
{
    if (f->value() != v)
        f->setValue(v);
}

// limpaConstrutor both tests and clears exactly these fields; one added here is covered by both
// steps.
const QStringList &camposConstrutor()
{
    static const QStringList c{u"CS_TIP_RESP_SOL"_s, u"ID_RESPONSAVEL_SOL"_s, u"NM_RESPONSAVEL_SOL"_s,
                               u"NU_CEP_SOL"_s,      u"CS_UF_SOL"_s,         u"NM_BAIRRO_SOL"_s,
                               u"ID_MUNICIPIO_SOL"_s, u"NM_CIDADE_SOL"_s,    u"NM_ENDERECO_SOL"_s,
                               u"NU_ENDERECO_SOL"_s, u"COMPL_ENDERECO_SOL"_s};
    return c;
}

// The work's fields without its permit number: a number proposed here is drawn again inside
// the save's transaction, so that another workstation having saved it is no reason to refuse.
class SemAlvara : public domain::CamposRegistro
{
public:
    explicit SemAlvara(const domain::CamposRegistro &campos) : m_campos(campos) {}
    QVariant valor(const QString &nome) const override
    {
        // Only the permit number is hidden, as a null value; the other fields pass through, so the
        // remaining rules still run on the real data.
        return nome == u"ID_ALVARA"_s ? QVariant() : m_campos.valor(nome);
    }

private:
    // Held by reference: the wrapped fields must outlive this object, as they do within the single
    // call in salva.
    const domain::CamposRegistro &m_campos;
};

} // namespace

// Any of the callbacks may be left unset; each is tested before it is called.
FluxoCadastro::FluxoCadastro(CadastroDados &dados, Mensagens mensagens) : d(dados), m(std::move(mensagens)) {}

// With no callback the text is dropped, but the calling check still fails through its return
// value.
void FluxoCadastro::erro(const QString &msg) const
{
    if (m.erro)
        m.erro(msg);
}

db::Database FluxoCadastro::banco() const { return d.queObra->resolvedDatabase(); }

// A closed query is never in edit, whatever its state says.
bool FluxoCadastro::edita(db::Query *q) const
{
    return q->isActive() && (q->state() == db::DataSetState::Edit || q->state() == db::DataSetState::Insert);
}

// A row being inserted is left as it is, so salva still recognises it as new.
void FluxoCadastro::poeEmEdicao(db::Query *q)
{
    if (!edita(q))
        q->edit();
}

// The certificates' query is not counted: its edits are saved apart, by salvaHabitese.
bool FluxoCadastro::emEdicao() const { return edita(d.queResponsavel) || edita(d.queObra) || edita(d.queVinculo); }

// The year is padded to four digits: 42 and 2024 give "42/2024". Proposals are compared as text,
// so both proposing and drawing have to go through this format.
QString FluxoCadastro::numero(qint64 valor, int ano)
{
    return u"%1/%2"_s.arg(valor).arg(ano, 4, 10, QChar(u'0'));
}

// Only a proposal: if PegaGenerator gives 41, the form shows number 42, but two workstations may
// be shown the same one. numeroSorteado settles it at the save.
QString FluxoCadastro::propoeAlvara() const { return numero(dom::PegaGenerator(u"GEN_ALVARA"_s, false) + 1, currentYear); }

QString FluxoCadastro::propoeHabitese() const
{
    return numero(dom::PegaGenerator(u"GEN_HABITESE"_s, false) + 1, currentYear);
}

// --- a new work

void FluxoCadastro::alargaPeriodo(const QDateTime &agora)
{
    d.kvxMasterQuery->close();
    // Starting in 1900 widens the list to works of practically any update date up to agora. The
    // query is closed first and opened last, so the new limits take effect.
    d.kvxMasterQuery->paramByName(u"DT_INICIO"_s).setValue(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    d.kvxMasterQuery->paramByName(u"DT_FIM"_s).setValue(agora);
    d.kvxMasterQuery->prepare();
    d.kvxMasterQuery->open();
}

// Starts a work for a given responsible. If the list has the pair, the new work begins from that
// row; if not, the three detail queries are set up by hand first. Both ways end in novaObra.
void FluxoCadastro::novaObraPara(const QString &tipo, const QString &idResponsavel)
{
    // Without both parts of the key nothing is touched.
    if (tipo.isEmpty() || idResponsavel.isEmpty())
        return;
    if (!d.kvxMasterQuery->locate(u"CS_TIP_RESP;ID_RESPONSAVEL"_s, {tipo, idResponsavel})) {
        // Not listed: an owner kept without works is read by its number, not inserted twice.
        d.queResponsavel->close();
        db::Param &p = d.queResponsavel->paramByName(u"ID_RESPONSAVEL"_s);
        p.setValue(idResponsavel);
        d.queResponsavel->prepare();
        d.queResponsavel->open();
        // Released only after the open has used the value; the same order is kept for the other
        // queries below.
        p.setBound(false);
        d.queObra->close();
        // A comparison with null matches no row, so the query opens empty and ready for the insert
        // in novaObra. The link's query below is opened the same way.
        d.queObra->paramByName(u"ID_OBRA"_s).setValue(db::Value());
        d.queObra->open();
        d.queObra->paramByName(u"ID_OBRA"_s).setBound(false);
        d.queVinculo->close();
        d.queVinculo->paramByName(u"ID_RESPONSAVEL"_s).setValue(db::Value());
        d.queVinculo->paramByName(u"ID_OBRA"_s).setValue(db::Value());
        d.queVinculo->open();
        d.queVinculo->paramByName(u"ID_RESPONSAVEL"_s).setBound(false);
        d.queVinculo->paramByName(u"ID_OBRA"_s).setBound(false);
        // The query looks by number alone, so a responsible already stored under it keeps its own
        // type, and tipo is used only for a new row.
        if (d.queResponsavel->isEmpty()) {
            d.queResponsavel->insert();
            campo(d.queResponsavel, u"CS_TIP_RESP"_s)->setValue(tipo);
            campo(d.queResponsavel, u"ID_RESPONSAVEL"_s)->setValue(idResponsavel);
        }
    }
    novaObra();
}

// The link is inserted without its keys, because ID_OBRA does not exist until the database returns
// it; salva fills them in.
void FluxoCadastro::novaObra()
{
    d.queObra->insert();
    obraInserida();
    d.queVinculo->insert();
    d.refreshHabitese(true);
}

// The eight kind codes start as one blank instead of null. Tests on them have to trim, as
// construcaoNova does, or an untouched kind would count as chosen.
void FluxoCadastro::obraInserida()
{
    for (const QString &c : {u"CS_TIP_OCUP_CONSTR"_s, u"CS_TIP_CONSTR_CONSTR"_s, u"CS_TIP_OCUP_DEMOL"_s,
                             u"CS_TIP_CONSTR_DEMOL"_s, u"CS_TIP_OCUP_ACRES"_s, u"CS_TIP_CONSTR_ACRES"_s,
                             u"CS_TIP_OCUP_REFOR"_s, u"CS_TIP_CONSTR_REFOR"_s})
        campo(d.queObra, c)->setValue(u" "_s);
}

// Remembers the permit number the row had on entering edit. salva compares with it and asks for a
// draw only when the number has changed.
void FluxoCadastro::obraEmEdicao() { permitOnEdit = texto(d.queObra, u"ID_ALVARA"_s); }

// --- numbers

QString FluxoCadastro::numeroSorteado(const QString &gerador, const QString &atual, const QString &proposto,
                                      const std::function<bool(const QString &)> &emUso, const QString &oQue)
{
    // Drawn on every call, even when the number was typed by hand, so the generator moves on in
    // any case.
    const qint64 sorteado = dom::PegaGenerator(gerador, true);
    // The row's number stands when there was no proposal, when the clerk replaced it, or when the
    // draw agrees with it. With 42/2024 proposed, drawing 42 keeps it; drawing 43 means 42 was
    // taken meanwhile, and the row goes on to 43/2024.
    if (proposto.isEmpty() || atual != proposto || numero(sorteado, currentYear) == proposto)
        return atual;
    // Another workstation drew the proposed number meanwhile: the row takes the number drawn
    // now (the next one free), and the clerk is told which.
    QString n = numero(sorteado, currentYear);
    // Skips numbers already stored, for example ones typed by hand ahead of the generator. After
    // 1000 further draws the last number is returned even if in use, so the callers check once
    // more before writing.
    for (int tentativas = 0; emUso(n) && tentativas < 1000; ++tentativas)
        n = numero(dom::PegaGenerator(gerador, true), currentYear);
    if (m.aviso)
        m.aviso(u"O Nº %1 proposto (%2) foi usado por outra estação; foi gravado o Nº %3."_s.arg(oQue, proposto, n));
    return n;
}

bool FluxoCadastro::alvaraEmUso(db::Database &db, const QString &alvara, const db::Value &idObra) const
{
    // A new work has a null ID_OBRA, and with <> the condition would never be true; IS DISTINCT
    // FROM then counts every holder of the number. For a stored work it leaves out the work
    // itself, which may keep its own permit.
    db::Transaction tr = db.work();
    return tr.scalar(u"SELECT COUNT(*) FROM OBRA WHERE ID_ALVARA = ? AND ID_OBRA IS DISTINCT FROM ?"_s,
                     {alvara, idObra})
               .toInt() > 0;
}

// Counts certificates of all works and does not leave out the row itself, so it is of use only for
// a certificate not yet stored.
bool FluxoCadastro::habiteseEmUso(db::Database &db, const QString &n) const
{
    return db.autoRun([&](db::Transaction &t) {
        return t.scalar(u"SELECT COUNT(*) FROM HABITESE WHERE ID_HABITESE = ?"_s, {n}).toInt() > 0;
    });
}

// --- save

bool FluxoCadastro::salva()
{
    // Permit number and date are required even when only the responsible or the link is in edit. A
    // failed check returns before anything is written and leaves the edits open for correction.
    if (texto(d.queObra, u"ID_ALVARA"_s).isEmpty()) {
        erro(u"O Nº do Alvará da Obra deve ser informado."_s);
        return false;
    }
    if (campo(d.queObra, u"DT_ALVARA"_s)->isNull()) {
        erro(u"A data do Alvará da Obra deve ser informada."_s);
        return false;
    }
    // Taken before the write, because the responsible's row is cancelled afterwards and the number
    // is still needed to find the work again.
    const QString tipo = campo(d.queResponsavel, u"CS_TIP_RESP"_s)->asString();
    const QString idResponsavel = campo(d.queResponsavel, u"ID_RESPONSAVEL"_s)->asString();
    const QString qualificacao = texto(d.queVinculo, u"TP_QUALIFIC_KELM"_s);
    // Midnight of the work date, so the rows of one save carry the same date without a time.
    const QDateTime dia(workDate, QTime(0, 0));
    // These flags are kept because cancel changes the states, and the steps after the commit must
    // know what was in edit before.
    const bool responsavel = edita(d.queResponsavel);
    const bool obra = edita(d.queObra);
    const bool obraNova = obra && d.queObra->state() == db::DataSetState::Insert;
    if (responsavel) {
        const QString msg = dom::VerificaResponsavel(domain::CamposDoDataSet(*d.queResponsavel));
        if (!msg.isEmpty()) {
            erro(msg);
            return false;
        }
        // The qualification is stored on the link, yet it is required here and again under the
        // work, so that saving either one alone cannot skip it.
        if (qualificacao.isEmpty()) {
            erro(u"Deve ser selecionado o Responsável pela execução da Obra."_s);
            return false;
        }
    }
    if (obra) {
        // The rules compare areas with each other only: a minus sign would pass them.
        static const std::pair<const char16_t *, const char16_t *> areas[] = {
            {u"VL_AREA_EXISTENTE", u"A Área Existente não pode ser negativa."},
            {u"VL_AREA_CONSTR", u"A Área da Construção Nova não pode ser negativa."},
            {u"VL_AREA_DEMOL", u"A Área da Demolição não pode ser negativa."},
            {u"VL_AREA_ACRES", u"A Área do Acréscimo não pode ser negativa."},
            {u"VL_AREA_REFOR", u"A Área da Reforma não pode ser negativa."},
        };
        for (const auto &[nome, mensagem] : areas) {
            if (campo(d.queObra, QString::fromUtf16(nome))->asFloat() < 0) {
                erro(QString::fromUtf16(mensagem));
                return false;
            }
        }
        const db::Field *inicio = campo(d.queObra, u"DT_INICIO"_s);
        const db::Field *fim = campo(d.queObra, u"DT_FIM"_s);
        // Only the days are compared and only when both are given: start and end on 10 March pass,
        // an end on 9 March is refused.
        if (!inicio->isNull() && !fim->isNull() && fim->asDateTime().date() < inicio->asDateTime().date()) {
            erro(u"A Data de Fim da Obra não pode ser anterior à Data de Início da Obra."_s);
            return false;
        }
        const domain::CamposDoDataSet campos(*d.queObra);
        // True only while the field still holds the proposal; a number typed over it goes through
        // the rules with the permit included.
        const bool proposto = !m_alvaraProposto.isEmpty() && texto(d.queObra, u"ID_ALVARA"_s) == m_alvaraProposto;
        const QString msg = proposto ? dom::VerificaObra(SemAlvara(campos), qualificacao)
                                     : dom::VerificaObra(campos, qualificacao);
        if (!msg.isEmpty()) {
            erro(msg);
            return false;
        }
        if (qualificacao.isEmpty()) {
            erro(u"Deve ser selecionado o Responsável pela execução da Obra."_s);
            return false;
        }
    }

    db::Database db = banco();
    // Null for a new work until the insert returns the key; for a stored work it stays as loaded.
    db::Value idObra = campo(d.queObra, u"ID_OBRA"_s)->value();
    bool vinculoGravado = false;
    {
        // Responsible, work and link are written in this order inside one unit of work, since the
        // link refers to the other two.
        db::WorkScope work(db);
        db::Transaction tr = db.work();
        if (responsavel) {
            campo(d.queResponsavel, u"DT_ATUALIZACAO"_s)->setValue(dia);
            d.updResponsavel->apply(db, tr, *d.queResponsavel,
                                    d.queResponsavel->state() == db::DataSetState::Insert ? db::UpdateKind::Insert
                                                                                          : db::UpdateKind::Modify);
        }
        if (obra) {
            const QString alvara = texto(d.queObra, u"ID_ALVARA"_s);
            // An unchanged permit draws nothing, so saving other fields of a work does not use up
            // numbers.
            if (alvara != permitOnEdit) {
                const QString gravar = numeroSorteado(
                    u"GEN_ALVARA"_s, alvara, m_alvaraProposto,
                    [&](const QString &n) { return alvaraEmUso(db, n, idObra); }, u"do Alvará"_s);
                if (gravar != alvara)
                    campo(d.queObra, u"ID_ALVARA"_s)->setValue(gravar);
            }
            // Checked again inside the transaction: another workstation may have saved it
            // since the rules ran (the unique index stops any race left).
            if (alvaraEmUso(db, texto(d.queObra, u"ID_ALVARA"_s), idObra)) {
                // Returning here leaves before work.commit(), although the responsible may already
                // have been applied.
                erro(u"O Nº do Alvará informado já existe."_s);
                return false;
            }
            campo(d.queObra, u"USUARIO"_s)->setValue(idUsuario);
            campo(d.queObra, u"DT_ATUALIZACAO"_s)->setValue(dia);
            const auto devolvido =
                d.updObra->apply(db, tr, *d.queObra, obraNova ? db::UpdateKind::Insert : db::UpdateKind::Modify);
            // Only the insert statement has a returning clause for ID_OBRA; after an update the
            // loaded key remains.
            for (const auto &[nome, valor] : devolvido)
                if (nome == u"ID_OBRA"_s)
                    idObra = valor;
        }
        if (edita(d.queVinculo)) {
            // Now the keys are known: the type and number read at the start, and the ID_OBRA just
            // returned for a new work.
            if (d.queVinculo->state() == db::DataSetState::Insert) {
                campo(d.queVinculo, u"CS_TIPO_RESPONSAVEL"_s)->setValue(tipo);
                campo(d.queVinculo, u"ID_RESPONSAVEL"_s)->setValue(idResponsavel);
                campo(d.queVinculo, u"ID_OBRA"_s)->setValue(idObra);
                campo(d.queVinculo, u"DT_INICIO_PERIODO"_s)->setValue(dia);
            }
            campo(d.queVinculo, u"DT_ATUALIZACAO"_s)->setValue(dia);
            // A link without both ends is not written. vinculoGravado then stays false, and the
            // row is not cancelled below.
            if (!campo(d.queVinculo, u"ID_RESPONSAVEL"_s)->asString().isEmpty() && !idObra.isNull() &&
                idObra.toInt() > 0) {
                d.updVinculo->apply(db, tr, *d.queVinculo,
                                    d.queVinculo->state() == db::DataSetState::Insert ? db::UpdateKind::Insert
                                                                                      : db::UpdateKind::Modify);
                vinculoGravado = true;
            }
        }
        work.commit();
    }
    // Written: the edits are the database's now, and the rows are read back from it.
    if (responsavel)
        d.queResponsavel->cancel();
    if (obra)
        d.queObra->cancel();
    if (vinculoGravado)
        d.queVinculo->cancel();
    // The proposal has been used up; kept any longer, it would make a later typed number look
    // proposed.
    m_alvaraProposto.clear();
    reabreNaObra(idResponsavel, idObra);
    if (obraNova)
        d.salvaIdObraIdHabitese();
    // Brings the remembered permit up to date, so a second save of the same work does not draw
    // again.
    permitOnEdit = texto(d.queObra, u"ID_ALVARA"_s);
    return true;
}

// The list is read again first. If the work is not in it, for instance because the period leaves
// it out, the details are refreshed directly instead of through the list's position.
void FluxoCadastro::reabreNaObra(const QString &idResponsavel, const db::Value &idObra)
{
    d.refreshMasterQuery();
    if (!d.kvxMasterQuery->locate(u"ID_RESPONSAVEL;ID_OBRA"_s, {idResponsavel, idObra}))
        d.refreshDetalhes();
    d.refreshHabitese(false);
}

bool FluxoCadastro::cancela()
{
    // Read before the cancels, which end the insert state. True tells the caller that a new
    // responsible or work was dropped; a new link alone does not count.
    const bool insercao = d.queResponsavel->state() == db::DataSetState::Insert ||
                          d.queObra->state() == db::DataSetState::Insert;
    for (db::Query *q : {d.queResponsavel, d.queObra, d.queVinculo})
        if (edita(q))
            q->cancel();
    m_alvaraProposto.clear();
    return insercao;
}

// --- deletes

bool FluxoCadastro::apagaDaLista()
{
    // The rows go through their update statements, past the data sets' own refusal: a user
    // who may only look deletes nothing, whoever calls.
    if (!(d.queObra->isEmpty() ? d.queResponsavel : d.queObra)->canModify())
        return false;
    // Without a confirm callback the deletion goes ahead unasked.
    if (m.confirma && !m.confirma(u"Confirma a exclusão da Obra?"_s))
        return false;
    db::Database db = banco();
    {
        db::WorkScope work(db);
        db::Transaction tr = db.work();
        // No work on the current row means the responsible itself is the target, and it is deleted
        // only if no link points to it. When there is a work, only the work goes and its
        // responsible stays, unlike in apagaDoFormulario.
        if (d.queObra->isEmpty()) {
            const QString id = campo(d.queResponsavel, u"ID_RESPONSAVEL"_s)->asString();
            if (tr.scalar(u"SELECT COUNT(*) FROM VINCULO WHERE ID_RESPONSAVEL = ?"_s, {id}).toInt() == 0 &&
                !d.queResponsavel->isEmpty())
                d.updResponsavel->apply(db, tr, *d.queResponsavel, db::UpdateKind::Delete);
        } else {
            d.updObra->apply(db, tr, *d.queObra, db::UpdateKind::Delete);
        }
        work.commit();
    }
    d.refreshMasterQuery();
    return true;
}

bool FluxoCadastro::apagaDoFormulario()
{
    // Both queries must allow changes, since the responsible may be deleted along with the work.
    if (!d.queObra->canModify() || !d.queResponsavel->canModify())
        return false;
    if (m.confirma && !m.confirma(u"Confirma a exclusão da Obra?"_s))
        return false;
    db::Database db = banco();
    {
        db::WorkScope work(db);
        db::Transaction tr = db.work();
        // The number is read first, and the work is deleted before the links are counted in the
        // same transaction. A responsible with this one work then counts 0 and goes; with two
        // works it counts 1 and stays.
        const QString id = campo(d.queResponsavel, u"ID_RESPONSAVEL"_s)->asString();
        d.updObra->apply(db, tr, *d.queObra, db::UpdateKind::Delete);
        // The work's link went with it; an owner left without works goes too.
        if (tr.scalar(u"SELECT COUNT(*) FROM VINCULO WHERE ID_RESPONSAVEL = ?"_s, {id}).toInt() == 0)
            d.updResponsavel->apply(db, tr, *d.queResponsavel, db::UpdateKind::Delete);
        work.commit();
    }
    d.refreshMasterQuery();
    d.refreshHabitese(false);
    return true;
}

// --- permit number

void FluxoCadastro::atribuiAlvara()
{
    // The row must be in edit before the field is set. The proposal is kept beside the field so
    // that salva can tell whether it was changed by hand.
    poeEmEdicao(d.queObra);
    m_alvaraProposto = propoeAlvara();
    campo(d.queObra, u"ID_ALVARA"_s)->setValue(m_alvaraProposto);
}

// Number and date go together, and the proposal is forgotten. salva refuses the work until both
// are filled in again.
bool FluxoCadastro::limpaAlvara()
{
    if (m.confirma && !m.confirma(u"Confirma o cancelamento do Alvará?"_s))
        return false;
    poeEmEdicao(d.queObra);
    campo(d.queObra, u"ID_ALVARA"_s)->clear();
    campo(d.queObra, u"DT_ALVARA"_s)->clear();
    m_alvaraProposto.clear();
    return true;
}

// A permit date makes no sense without a number, so it is emptied too; poe writes only if a date
// was there.
void FluxoCadastro::saiuDoAlvara()
{
    if (edita(d.queObra) && texto(d.queObra, u"ID_ALVARA"_s).isEmpty())
        poe(campo(d.queObra, u"DT_ALVARA"_s), db::Value());
}

// Checks the typed date only while the field itself is still null and a permit number is present.
// An empty result means nothing to report.
QString FluxoCadastro::verificaDataAlvara(const QDateTime &digitada) const
{
    if (!edita(d.queObra) || texto(d.queObra, u"ID_ALVARA"_s).isEmpty() ||
        !campo(d.queObra, u"DT_ALVARA"_s)->isNull())
        return {};
    return dom::CriticaData(u"Data do Alvará"_s, digitada, QDateTime(), true, true);
}

QString FluxoCadastro::verificaNomeObra() const
{
    if (edita(d.queObra) && texto(d.queObra, u"NM_OBRA"_s).isEmpty())
        return u"Deve ser informado um nome para a Obra."_s;
    return {};
}

// --- certificates

bool FluxoCadastro::antesDeInserirHabitese()
{
    // The outcome is judged from the work's row afterwards and not from the return value: it must
    // be out of edit and have an ID_OBRA above zero for the certificate to refer to.
    if (emEdicao())
        salva();
    const db::Field *obra = campo(d.queObra, u"ID_OBRA"_s);
    return !edita(d.queObra) && !obra->isNull() && obra->asInteger() > 0;
}

void FluxoCadastro::habiteseInserido()
{
    campo(d.queHabitese, u"ID_OBRA"_s)->setValue(campo(d.queObra, u"ID_OBRA"_s)->value());
    // Cleared first, so that with seqHabitese off no proposal from an earlier certificate remains
    // and the clerk types the number.
    m_habiteseProposto.clear();
    if (seqHabitese) {
        m_habiteseProposto = propoeHabitese();
        campo(d.queHabitese, u"ID_HABITESE"_s)->setValue(m_habiteseProposto);
    }
}

void FluxoCadastro::tipoHabiteseMudou()
{
    // Type "T" fills in the whole area of the work, rounded to two places; other types leave the
    // area as entered.
    if (edita(d.queHabitese) && campo(d.queHabitese, u"CS_TIP_HABITESE"_s)->asString() == u"T"_s)
        campo(d.queHabitese, u"AREA"_s)->setValue(double(dom::Rounded(2, areaTotal())));
}

bool FluxoCadastro::textoDaArea(const QString &t)
{
    const db::FormatSettings &f = d.queHabitese->formatSettings();
    QString s = t.trimmed();
    // Thousands separators only where they group ("1.234,56"): "12.5" is not 125.
    const QRegularExpression agrupado(u"^\\d{1,3}(%1\\d{3})+(%2\\d*)?$"_s.arg(
        QRegularExpression::escape(QString(f.thousandSeparator)), QRegularExpression::escape(QString(f.decimalSeparator))));
    // With point and comma as separators, "1.234,56" matches and becomes "1234,56", while "12.5"
    // does not match and reaches parseFloat unchanged. Nothing is removed when both separators are
    // the same character.
    if (f.thousandSeparator != f.decimalSeparator && agrupado.match(s).hasMatch())
        s.remove(f.thousandSeparator);
    // A negative number is no area.
    const std::optional<double> v = s.isEmpty() ? std::optional<double>(0.0) : f.parseFloat(s);
    if (v && *v >= 0) {
        campo(d.queHabitese, u"AREA"_s)->setValue(*v);
        return true;
    }
    erro(u"Área do Habite-se inválida: \"%1\""_s.arg(t));
    // A new certificate stays open with its area set to zero, since cancelling would lose the
    // whole row. A stored one is cancelled, which also drops its other pending changes.
    if (d.queHabitese->state() == db::DataSetState::Insert)
        campo(d.queHabitese, u"AREA"_s)->setValue(0.0);
    else
        d.queHabitese->cancel();
    return false;
}

bool FluxoCadastro::verificaHabitese()
{
    db::Query *h = d.queHabitese;
    const bool nova = h->state() == db::DataSetState::Insert;
    const QString numeroHabitese = texto(h, u"ID_HABITESE"_s);
    db::Database db = banco();
    if (nova && numeroHabitese.isEmpty()) {
        erro(u"Deve ser informado o Nº do Habite-se."_s);
        return false;
    }
    // A proposed number found in use is let through, because salvaHabitese draws another one; only
    // a typed number is refused.
    if (nova && habiteseEmUso(db, numeroHabitese) && numeroHabitese != m_habiteseProposto) {
        erro(u"O Nº do Habite-se informado já existe."_s);
        return false;
    }
    const QString tipo = texto(h, u"CS_TIP_HABITESE"_s);
    if (tipo.isEmpty()) {
        erro(u"Deve ser informado o Tipo do Habite-se."_s);
        return false;
    }
    // Counts the work's certificates of type t other than the one being checked, told apart by
    // number. Without a number, none is left out.
    const auto outro = [&](const QString &t) {
        return db.autoRun([&](db::Transaction &tr) {
            QString sql = u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ? AND CS_TIP_HABITESE = ?"_s;
            std::vector<db::Value> ps{campo(h, u"ID_OBRA"_s)->value(), t};
            if (!numeroHabitese.isEmpty()) {
                sql += u" AND ID_HABITESE <> ?"_s;
                ps.emplace_back(numeroHabitese);
            }
            return tr.scalar(sql, ps).toInt() > 0;
        });
    };
    // One total certificate rules out any other, and a total cannot join a partial. Several
    // partials may stand together: with a "P" stored, another "P" passes and a "T" is refused.
    if (outro(u"T"_s)) {
        erro(u"Já existe um Habite-se TOTAL para esta Obra."_s);
        return false;
    }
    if (tipo == u"T"_s && outro(u"P"_s)) {
        erro(u"Já existe um Habite-se PARCIAL para esta Obra."_s);
        return false;
    }
    const QString msgData =
        dom::CriticaData(u"Data do Habite-se"_s, campo(h, u"DT_HABITESE"_s)->asDateTime(), QDateTime(), true, true);
    if (!msgData.isEmpty()) {
        erro(msgData);
        return false;
    }
    // Rounded before the test, so 0.004 counts as no area.
    const long double area = dom::Rounded(2, campo(h, u"AREA"_s)->asFloat());
    if (area == 0) {
        erro(u"Deve ser informado a Área do Habite-se."_s);
        return false;
    }
    // Compared as text with two places, so a tiny difference left by floating-point sums raises no
    // notice. A real difference only warns; the certificate may still be saved.
    if (QString::number(double(area), 'f', 2) != QString::number(double(dom::Rounded(2, areaTotal())), 'f', 2) &&
        m.aviso)
        m.aviso(u"A área informada no Habite-se é diferente da área Total do Alvará."_s);
    return true;
}

// Tells whether the clerk has entered anything on a new certificate. A field counts as soon as it
// is not null, so an area of zero is a change too. The number must still equal the proposal, which
// is empty when none was made.
bool FluxoCadastro::habiteseIntocado() const
{
    db::Query *h = d.queHabitese;
    if (h->state() != db::DataSetState::Insert)
        return false;
    for (const QString &nome : {u"CS_TIP_HABITESE"_s, u"DT_HABITESE"_s, u"AREA"_s, u"TX_OBS"_s})
        if (!h->fieldByName(nome)->isNull())
            return false;
    return texto(h, u"ID_HABITESE"_s) == m_habiteseProposto;
}

bool FluxoCadastro::salvaHabitese()
{
    db::Query *h = d.queHabitese;
    if (!edita(h) || !verificaHabitese())
        return false;
    const bool nova = h->state() == db::DataSetState::Insert;
    db::Database db = banco();
    db::Value seq = campo(h, u"SEQUENCIAL_HABITESE"_s)->value();
    {
        db::WorkScope work(db);
        db::Transaction tr = db.work();
        if (nova) {
            const QString atual = texto(h, u"ID_HABITESE"_s);
            // Numbers are drawn only with seqHabitese on; otherwise the typed number is used as it
            // stands.
            const QString gravar =
                seqHabitese ? numeroSorteado(u"GEN_HABITESE"_s, atual, m_habiteseProposto,
                                             [&](const QString &n) { return habiteseEmUso(db, n); }, u"do Habite-se"_s)
                            : atual;
            // Repeated just before writing, since another workstation may have stored the number
            // after verificaHabitese ran.
            if (habiteseEmUso(db, gravar)) {
                erro(u"O Nº do Habite-se informado já existe."_s);
                return false;
            }
            if (gravar != atual)
                campo(h, u"ID_HABITESE"_s)->setValue(gravar);
        }
        campo(h, u"USUARIO_HABITESE"_s)->setValue(idUsuario);
        // Set at each save, so editing a certificate renews this time as well.
        campo(h, u"DT_EMISSAO_HABITESE"_s)->setValue(QDateTime::currentDateTime());
        const auto devolvido = d.updHabitese->apply(db, tr, *h, nova ? db::UpdateKind::Insert : db::UpdateKind::Modify);
        // Only the insert returns the sequence; an edited certificate keeps the one it was loaded
        // with.
        for (const auto &[nome, valor] : devolvido)
            if (nome == u"SEQUENCIAL_HABITESE"_s)
                seq = valor;
        work.commit();
    }
    // The row is given up only after the commit; seq keeps what is needed to find it again.
    h->cancel();
    m_habiteseProposto.clear();
    expectedCertificateSeq = seq.isNull() ? 0 : seq.toLongLong();
    // Reopened on the work's certificates, on the one just written.
    const db::Value obra = campo(d.queObra, u"ID_OBRA"_s)->value();
    h->close();
    db::Param &p = h->paramByName(u"ID_OBRA"_s);
    p.setValue(obra);
    h->prepare();
    h->open();
    p.setBound(false);
    if (!seq.isNull())
        h->locate(u"SEQUENCIAL_HABITESE"_s, seq);
    // Read from the reopened row, so it is the number actually stored, even if the draw changed
    // it.
    d.returnCertificateNo = texto(h, u"ID_HABITESE"_s);
    return true;
}

// --- kinds and areas

bool FluxoCadastro::demolicaoTotal() const
{
    // The test above zero keeps a work with neither area from counting: 0 and 0 gives false, 120
    // existing and 120 demolished gives true.
    const double demolida = campo(d.queObra, u"VL_AREA_DEMOL"_s)->asFloat();
    return demolida > 0 && demolida == campo(d.queObra, u"VL_AREA_EXISTENTE"_s)->asFloat();
}

// One sign is enough: a kind, an occupation or an area. The texts come from the caller and are
// trimmed, so the blank set by obraInserida does not count.
bool FluxoCadastro::construcaoNova(const QString &textoTipoConstr, const QString &textoTipoOcup) const
{
    return !textoTipoConstr.trimmed().isEmpty() || !textoTipoOcup.trimmed().isEmpty() ||
           campo(d.queObra, u"VL_AREA_CONSTR"_s)->asFloat() > 0;
}

// Returns whether additions and refurbishment are to be disabled, which is so for a total
// demolition or a new construction. Fields are emptied only while the work is in edit; otherwise
// the method just answers.
bool FluxoCadastro::aplicaTiposEAreas(const QString &textoTipoConstr, const QString &textoTipoOcup)
{
    if (!d.queObra->isActive())
        return false;
    // Both answers are taken before any field is emptied, so the clearing below cannot change the
    // decision.
    const bool demolicao = demolicaoTotal();
    const bool nova = construcaoNova(textoTipoConstr, textoTipoOcup);
    const bool editando = edita(d.queObra);
    // Neither case applies: what is left in the new-construction group is emptied. Going through
    // poe, repeated calls write nothing more.
    if (!demolicao && !nova && editando) {
        poe(campo(d.queObra, u"CS_TIP_CONSTR_CONSTR"_s), db::Value(QString()));
        poe(campo(d.queObra, u"CS_TIP_OCUP_CONSTR"_s), db::Value(QString()));
        poe(campo(d.queObra, u"VL_AREA_CONSTR"_s), 0.0);
    }
    const bool desabilita = demolicao || nova;
    if (desabilita && editando) {
        for (const QString &c : {u"CS_TIP_OCUP_ACRES"_s, u"CS_TIP_CONSTR_ACRES"_s, u"CS_TIP_OCUP_REFOR"_s,
                                 u"CS_TIP_CONSTR_REFOR"_s})
            if (!campo(d.queObra, c)->asString().isEmpty())
                poe(campo(d.queObra, c), db::Value(QString()));
        poe(campo(d.queObra, u"VL_AREA_ACRES"_s), 0.0);
        poe(campo(d.queObra, u"VL_AREA_REFOR"_s), 0.0);
    }
    return desabilita;
}

double FluxoCadastro::areaTotal() const
{
    const auto a = [&](const char16_t *c) { return campo(d.queObra, QString::fromUtf16(c))->asFloat(); };
    // Refurbished area is not added: 100 existing, 50 new, 20 added and 30 demolished give 140.
    return a(u"VL_AREA_EXISTENTE") + a(u"VL_AREA_CONSTR") + a(u"VL_AREA_ACRES") - a(u"VL_AREA_DEMOL");
}

bool FluxoCadastro::semConstrutor(const QString &qualificacao) { return qualificacao.trimmed() == u"51"_s; }

void FluxoCadastro::limpaConstrutor()
{
    if (!d.queObra->isActive() || d.queObra->isEmpty())
        return;
    // Looks first whether anything is filled in, so that a work with no builder data is not put in
    // edit for nothing.
    bool algum = false;
    for (const QString &c : camposConstrutor())
        algum = algum || !campo(d.queObra, c)->isNull();
    if (!algum)
        return;
    poeEmEdicao(d.queObra);
    for (const QString &c : camposConstrutor())
        campo(d.queObra, c)->clear();
}

} // namespace vireo::registration
