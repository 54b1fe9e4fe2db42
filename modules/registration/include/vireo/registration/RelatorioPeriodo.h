#pragma once

#include "vireo/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <map>

namespace vireo::db {
class DataSet;
class Query;
}

namespace vireo::registration {

using namespace Qt::StringLiterals;

// The permits and occupancy certificates issued in a period, as one statement: a row per
// document with its kind (TP_DOCUMENTO: "A" permit, "HP" partial and "HT" total certificate),
// number, date, work, owner, the work's address and area. A permit's area is the work's total
// area (existing + new construction + addition - demolition; the renovated area is part of
// the existing one), a certificate's the area it covers. Works never completed (no update
// date) issued nothing. Rows come by kind, then date and number.
class RelatorioPeriodo
{
public:
    struct Total
    {
        int quantidade = 0;
        double area = 0;
    };
    struct Resumo
    {
        std::map<QString, Total> porTipo; // by TP_DOCUMENTO
        Total geral;
    };

    static QString sql();
    // The statement's parameters for the days de to ate, both included; an empty or reversed
    // period is refused with the user's message.
    static void preparaParametros(db::Query &query, const QDate &de, const QDate &ate);
    static QString validaPeriodo(const QDate &de, const QDate &ate);

    // The group caption of a kind ("Alvarás emitidos", "Habite-se parciais", ...) and the
    // kind as a row shows it ("Alvará", "Parcial", "Total").
    static QString nomeDoTipo(const QString &tipo);
    static QString tipoDoDocumento(const QString &tipo);

    // Counts and areas of the period, read through the same statement.
    static Resumo resume(const db::Database &database, const QDate &de, const QDate &ate);
    // The same of the statement's rows in an open data set (its cursor ends after the last row).
    static Resumo resume(db::DataSet &linhas);
};

} // namespace vireo::registration
