#pragma once

#include "vireo/backup/EventosBackup.h"

#include "vireo/db/Database.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vireo::backup {

struct LinhasRestauradas
{
    QString tabela;
    qint64 lidas = 0;
    qint64 inseridas = 0;
    qint64 descartadas = 0;
};

// A row the database refused: its table, key and why.
struct Descarte
{
    QString tabela;
    QString chave;
    QString motivo;
};

struct ValorGenerator
{
    QString nome;
    std::int32_t valor = 0;
};

struct OpcoesRestauracao
{
    // When set, an automatic copy of the current data is made there first
    // ("BKP_ddMMyyyy_hhmmss.bks"); if it fails nothing is restored.
    QString pastaCopiaAutomatica;
    // Reload everything, then roll it all back.
    bool simular = false;
};

// How long one step of a restore took.
struct FaseRestauracao
{
    QString nome;
    double segundos = 0;
};

struct ResultadoRestauracao
{
    bool sucesso = false;
    bool cancelado = false;   // a question was answered No: nothing changed
    QString mensagem;         // the user's message ("Restauração completada.", "Falha na Restauração." ...)
    QString detalhe;          // why it failed
    QString titulo;
    QString copiaAutomatica;  // path of the automatic copy, when one was made
    std::vector<LinhasRestauradas> tabelas; // in reload order
    std::vector<Descarte> descartes;
    std::vector<ValorGenerator> generators;
    std::vector<FaseRestauracao> fases; // the steps run, in order, with their times
};

// Restores a copy all or nothing: checks the title against the database (questions through
// the events), unpacks the five data files into a private temporary directory, then in one
// transaction empties the tables, reloads them (columns matched by name) and sets the
// generators. Rows refused by a key or a missing master are counted and, before the commit,
// put to the question Descartes. Any error rolls everything back.
class RestauracaoBanco
{
public:
    explicit RestauracaoBanco(db::Database &db, EventosBackup eventos = {});

    ResultadoRestauracao restaura(const QString &arquivo, const OpcoesRestauracao &opcoes = {});

    // The questions' texts.
    static QString textoVersaoDiferente();
    static QString textoOutraPrefeitura(const QString &cnpj, const QString &departamento);
    static QString textoDescartes(const std::vector<LinhasRestauradas> &tabelas, const std::vector<Descarte> &descartes);
    // The CNPJ as the mask "99.999.999/9999-99" shows it.
    static QString cnpjFormatado(const QString &cnpj);

    // Other attachments to the database (another workstation using the register).
    static int outrasConexoes(db::Database &db);

private:
    db::Database &m_db;
    EventosBackup m_eventos;
};

} // namespace vireo::backup
