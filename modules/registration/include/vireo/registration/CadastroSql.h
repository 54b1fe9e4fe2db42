#pragma once

#include <QString>
#include <QStringList>

// The statements of the registration view: what each data set reads and how its rows are
// written. Street numbers and complements are written as '' when empty, never as NULL: the
// printing and export views join the address parts with ||, and one NULL part would empty
// the whole address.
namespace vireo::registration::CadastroSql {

// One row per work and certificate of the period :DT_INICIO .. :DT_FIM, newest first, keyed
// by CHAVE (a fresh GEN_SELECT value per row: the join has no key of its own).
QString master();
QString responsavel();
QString obra();
QString vinculo();
QString habitese();
QString obrasVinculadas();
QString tiposResponsavel();
QString qualificacoes();
// The earliest update date of the register (null when it is empty).
QString menorAtualizacao();

// The columns each data set reads, in order.
const QStringList &colunasResponsavel();
const QStringList &colunasObra();
const QStringList &colunasVinculo();
const QStringList &colunasHabitese();
// The address parts that are stored as '' instead of NULL.
const QStringList &partesEnderecoResponsavel();
const QStringList &partesEnderecoObra();

// Update statements. Inserts of works, links and certificates return the key the database
// gave the row, so a key is never predicted from a generator.
QString insereResponsavel();
QString alteraResponsavel();
QString apagaResponsavel();
QString insereObra();
QString alteraObra();
QString apagaObra();
QString insereVinculo();
QString alteraVinculo();
QString apagaVinculo();
QString insereHabitese();
QString alteraHabitese();
QString apagaHabitese();

} // namespace vireo::registration::CadastroSql
