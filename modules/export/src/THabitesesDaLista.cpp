#include "vireo/export/THabitesesDaLista.h"

#include "vireo/db/Statement.h"
#include "vireo/export/TExportacao.h"

namespace vireo::exportacao {

namespace {

const QString kColunas = QStringLiteral("ID_HABITESE NUMERO_HABITESE, DT_HABITESE DATA_HABITESE, AREA AREA_HABITESE, "
                                        "CS_TIP_HABITESE TIPO_HABITESE");
// Latest date first; of two on the same date, the one saved last.
const QString kOrdem = QStringLiteral("DT_HABITESE DESC, SEQUENCIAL_HABITESE DESC");

} // namespace

THabitesesDaLista::THabitesesDaLista(db::Database &db, db::Transaction &tr, const QDateTime &inicio, const QDateTime &fim)
    : m_db(db), m_tr(tr), m_inicio(inicio), m_fim(fim)
{
}

QString THabitesesDaLista::SqlHabitesesDaLista()
{
    return QStringLiteral("SELECT ID_OBRA, ") + kColunas +
           QStringLiteral(" FROM HABITESE WHERE ID_OBRA IN (") +
           TExportacao::SqlListaObras(QStringLiteral("IDENTIFICACAO_OBRA"), false) +
           QStringLiteral(") ORDER BY ID_OBRA, ") + kOrdem;
}

void THabitesesDaLista::carrega()
{
    db::Statement s = m_db.prepare(m_tr, SqlHabitesesDaLista());
    s.setParam(QStringLiteral("DT_INICIO"), m_inicio);
    s.setParam(QStringLiteral("DT_FIM"), m_fim);
    s.execute(m_tr);
    while (s.fetch()) {
        const int id = s.value(0).toInt();
        // Ordered by work, latest first: the first row of each work is its certificate line.
        if (!m_habitese.contains(id))
            m_habitese.insert(id, db::Row{s.value(1), s.value(2), s.value(3), s.value(4)});
    }
    m_carregado = true;
}

std::optional<db::Row> THabitesesDaLista::ultimoHabitese(int idObra)
{
    if (!m_carregado)
        carrega();
    const auto it = m_habitese.constFind(idObra);
    if (it == m_habitese.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace vireo::exportacao
