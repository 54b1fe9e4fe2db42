#pragma once

#include "vireo/db/DataSource.h"
#include "vireo/db/Query.h"
#include "vireo/db/UpdateSql.h"
#include "vireo/registration/Periodo.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vireo::registration {

// The registration view's data: the list of works of a period (one row per work and
// certificate), the owner, work, link and certificates of the current row, the owner's other
// works and the two code lists, with their update statements and data sources. The details
// follow the list's current row by parameter name; the certificates follow the work.
//
// The view hands in its own master query and source and makes the other queries (its
// framework queries); without a factory plain queries are made, as tests and tools use.
class CadastroDados : public QObject
{
    Q_OBJECT

public:
    using FabricaQuery = std::function<db::Query *(QObject *dono, const QString &nome)>;

    CadastroDados(db::Query *master, db::DataSource *masterSource, FabricaQuery fabrica = {},
                  QObject *parent = nullptr);
    // A master query and source of its own.
    explicit CadastroDados(QObject *parent = nullptr);

    db::Query *kvxMasterQuery;
    db::DataSource *kvxMasterSource;
    db::Query *quePesquisa;
    db::Query *queResponsavel;
    db::Query *queObra;
    db::Query *queVinculo;
    db::Query *queHabitese;
    db::Query *queObrasVinculadas;
    db::Query *queTpMat;
    db::Query *queQualif;
    db::UpdateSql *updResponsavel;
    db::UpdateSql *updObra;
    db::UpdateSql *updVinculo;
    db::UpdateSql *updHabitese;
    db::DataSource *dsrResponsavel;
    db::DataSource *dsrObra;
    db::DataSource *dsrVinculo;
    db::DataSource *dsrHabitese;
    db::DataSource *dsrObrasVinculadas;
    db::DataSource *dsrTpMat;
    db::DataSource *dsrQualif;

    // Every query, the master first.
    std::vector<db::Query *> queries() const;
    // The five work areas and the certificate's.
    std::vector<db::Field *> camposArea() const;

    // The year list from the register's earliest update date.
    QStringList listaDeAnos(int anoAtual);

    // Re-reads the list for the period and comes back to the row it was on (FiltraQueryPorData).
    void filtraPorData(std::optional<int> ano, int mes, const QDate &hoje);
    const QDateTime &filterStart() const { return m_filterStart; }
    const QDateTime &filterEnd() const { return m_filterEnd; }
    // The current list row's work and certificate, to come back to after a re-read.
    void salvaIdObraIdHabitese();
    QString returnWorkId;
    QString returnCertificateNo;
    // Moves the list to the row saved; false when it is no longer listed.
    bool voltaParaLinhaSalva();

    // Re-opens the owner, work, link, certificates and the owner's works for the current row.
    void refreshDetalhes();
    // Re-opens the certificates: of the current work, or none while a new work is entered
    // (its key is known only once it is stored). They go on following the work afterwards.
    void refreshHabitese(bool novaObra);
    // Re-reads the list of the current period; the view runs it through query by example.
    std::function<void()> reabreMaster;
    void refreshMasterQuery();

private:
    void monta(FabricaQuery fabrica);
    db::Query *novaQuery(const FabricaQuery &fabrica, const QString &nome, const QString &sql);
    db::DataSource *novaFonte(const QString &nome, db::DataSet *dataSet);
    db::UpdateSql *novaAtualizacao(const QString &nome, db::Query *query, const QString &insere,
                                   const QString &altera, const QString &apaga);
    void declaraCampos();
    void declaraArea(db::Field *campo);

    QDateTime m_filterStart;
    QDateTime m_filterEnd;
};

} // namespace vireo::registration
