#pragma once

#include "vireo/db/Database.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace vireo::domain {

using namespace Qt::StringLiterals;

// A column of one of the register's two views: its name, its source expression and (printing
// view only) the description that the templates show as the marker's text.
struct ViewColumn
{
    QString name;
    QString source;
    QString description;
};

// The register's schema: the DDL of a new database at the current version, and of the
// version-1 base from which the upgrade steps start.
class Schema
{
public:
    static constexpr int VersaoAtual = 9;
    // The database account of the application, which the schema grants its rights to.
    static QString usuarioAplicacao() { return u"VIREO"_s; }

    static const std::vector<ViewColumn> &colunasExportacao();
    static const std::vector<ViewColumn> &colunasImpressao();
    // The views as a version declared them (the joined addresses got their width in version 9).
    static QString createViewExportacao(int versao = VersaoAtual);
    static QString createViewImpressao(int versao = VersaoAtual);
    // The indexes that version 7 adds, by name.
    static QMap<QString, QString> indicesVersao7();
    // The unique index on permit numbers of a new database; version 8 adds it to an upgraded one.
    static QString indiceAlvaraUnico();
    // The index that version 8 adds: certificate numbers are unique, like permit numbers.
    static QString indiceVersao8();
    // The description of a column of V_DADOS_IMPRESSAO, empty for an unknown column.
    static QString descricaoImpressao(const QString &coluna);

    // The register's tables, in an order in which they can be created.
    static QStringList tabelas();

    // The DDL that builds an empty database at the current version (tables, keys,
    // generators, triggers, indexes, views and their descriptions, grants), in order.
    static QStringList comandosVersaoAtual();
    // The same for the version-1 base: without the columns, key, generator and view
    // definitions that the steps 2 to 9 bring.
    static QStringList comandosVersao1();
    // The rights of the application's account on a database at the current version (its
    // tables, views, procedures and generators; no DDL beyond setting the generators).
    static QStringList direitosAplicacao();

    // Builds the schema of the version (1 or the current one) on an empty database in one
    // transaction, then records the version in VIREO_INI.
    static void cria(db::Database &db, int versao = VersaoAtual);
    // The two halves of cria: the tables and views, and the version item. A database is
    // taken for complete only by its version item, so whoever fills the tables after the
    // structure writes the item last.
    static void criaEstrutura(db::Database &db, int versao = VersaoAtual);
    static void gravaVersao(db::Database &db, int versao = VersaoAtual);
};

} // namespace vireo::domain
