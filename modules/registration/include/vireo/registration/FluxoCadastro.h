#pragma once

#include "vireo/db/Value.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace vireo::db {
class Database;
class Query;
} // namespace vireo::db

namespace vireo::registration {

class CadastroDados;

// What the clerk does on the registration view, without the window: a new work for a new or
// known owner, the save of owner, work and link, cancel, the deletes, permit and certificate
// numbers and the certificate rules. The window (or a test, or a second process) calls it and
// shows its messages through the callbacks.
//
// Every write of one action goes in one transaction: the owner, work and link of a save are
// written all or none, and until the commit the data sets keep the rows in edit, so a failed
// save leaves the form as it was to be saved again. Keys come from the inserts (RETURNING);
// permit and certificate numbers are drawn inside the transaction that writes them.
class FluxoCadastro
{
public:
    struct Mensagens
    {
        std::function<void(const QString &)> erro;
        std::function<void(const QString &)> aviso;
        // A yes/no question; true for "Sim".
        std::function<bool(const QString &)> confirma;
    };

    FluxoCadastro(CadastroDados &dados, Mensagens mensagens);

    // The view's state taken at its creation.
    QString idUsuario;
    QDate workDate = QDate::currentDate();
    int currentYear = QDate::currentDate().year();
    bool seqAlvara = false;   // the city hall numbers permits (CityHall.SeqAlvara)
    bool seqHabitese = false; // and certificates (CityHall.SeqHabitese)
    // The permit number of the work as it was when its edit began.
    QString permitOnEdit;

    // "current value + 1" of the generator, "/", the year: a proposal, nothing is reserved.
    QString propoeAlvara() const;
    QString propoeHabitese() const;
    static QString numero(qint64 valor, int ano);

    // --- a new work
    // Widens the list to every work up to now, so the new one is listed after its save.
    void alargaPeriodo(const QDateTime &agora = QDateTime::currentDateTime());
    // After the owner's kind and number were given: the listed owner, else the owner stored
    // without listed works, else a new owner row; then a new work and link.
    void novaObraPara(const QString &tipo, const QString &idResponsavel);
    // A new work and link for the current owner.
    void novaObra();
    void obraInserida(); // the new work's defaults
    void obraEmEdicao(); // keeps PermitOnEdit

    // --- save and cancel
    bool emEdicao() const; // owner, work or link in edit or insert
    // The save's checks in their order, then owner, work and link in one transaction. False
    // when a rule stopped it (its message shown) ; a database error is passed on after the
    // rollback, the rows still in edit.
    bool salva();
    // Cancels the rows in edit; true when an insert was cancelled.
    bool cancela();

    // --- deletes (they ask first; true when something was deleted). Nothing is asked or
    // deleted while the data sets refuse changes (a user who may only look).
    bool apagaDaLista();
    bool apagaDoFormulario();

    // --- permit number
    void atribuiAlvara();
    bool limpaAlvara();
    void saiuDoAlvara();
    // The message for leaving the permit date editor, empty when it is fine.
    QString verificaDataAlvara(const QDateTime &digitada) const;
    QString verificaNomeObra() const;

    // --- certificates
    // Before a certificate is inserted: saves what is in edit; false (no message) while the
    // work has no key, so no certificate is made without a work.
    bool antesDeInserirHabitese();
    void habiteseInserido();
    void tipoHabiteseMudou();
    // Typed area text; false after its message (the area becomes 0 on a new row, an edited
    // row is cancelled).
    bool textoDaArea(const QString &texto);
    // The five checks before a certificate is posted; false after the first failing one's
    // message (the area's warning does not stop it).
    bool verificaHabitese();
    // The checks, then the certificate written in its own transaction with its number drawn;
    // the list reopened on it. False when a check or the number stopped it.
    bool salvaHabitese();
    // A new certificate the clerk typed nothing into: only what its insert filled in (the
    // work, the proposed number).
    bool habiteseIntocado() const;
    qint64 expectedCertificateSeq = 0;

    // --- kinds and areas, at idle
    bool demolicaoTotal() const;
    bool construcaoNova(const QString &textoTipoConstr, const QString &textoTipoOcup) const;
    // Applies the rule of new construction against addition and renovation; returns whether
    // the addition and renovation editors are to be disabled. Fields are written only when
    // their value differs.
    bool aplicaTiposEAreas(const QString &textoTipoConstr, const QString &textoTipoOcup);
    // Existing + new + addition − demolished (renovation is not part of it).
    double areaTotal() const;

    // Qualification "51": the owner builds; the builder's fields are emptied.
    static bool semConstrutor(const QString &qualificacao);
    void limpaConstrutor();

private:
    bool edita(db::Query *q) const;
    void poeEmEdicao(db::Query *q);
    void erro(const QString &m) const;
    db::Database banco() const;
    // A number drawn from the generator inside the open transaction; when the row carries the
    // proposal made here and another workstation took it, the drawn number replaces it and
    // the clerk is told. Returns the number to write.
    QString numeroSorteado(const QString &gerador, const QString &atual, const QString &proposto,
                           const std::function<bool(const QString &)> &emUso, const QString &oQue);
    bool alvaraEmUso(db::Database &db, const QString &alvara, const db::Value &idObra) const;
    bool habiteseEmUso(db::Database &db, const QString &numero) const;
    void reabreNaObra(const QString &idResponsavel, const db::Value &idObra);

    CadastroDados &d;
    Mensagens m;
    QString m_alvaraProposto;
    QString m_habiteseProposto;
};

} // namespace vireo::registration
