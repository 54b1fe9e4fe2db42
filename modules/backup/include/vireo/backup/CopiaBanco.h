#pragma once

#include "vireo/backup/EventosBackup.h"

#include "vireo/db/Database.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace vireo::backup {

struct LinhasTabela
{
    QString tabela;
    qint64 linhas = 0;
};

struct ResultadoCopia
{
    bool sucesso = false;
    QString mensagem;  // "Cópia gerada." or "Falha na Cópia."
    QString detalhe;   // why it failed
    QString titulo;
    std::vector<LinhasTabela> tabelas;
    qint64 bytes = 0;      // size of the archive
    int compressao = 0;    // percent saved
    qint64 milissegundos = 0;
};

// A copy of the register: the five tables and the number generators, read in one read-only
// snapshot, each table written as a data packet into a private temporary directory and the
// five packed into one ".bks" archive. The archive is checked by reading its title and file
// list back. An archive of that name is replaced only by a complete copy.
class CopiaBanco
{
public:
    explicit CopiaBanco(db::Database &db, EventosBackup eventos = {});

    ResultadoCopia copia(const QString &arquivo);

    // The name of the automatic copy a restore makes first: "BKP_ddMMyyyy_hhmmss.bks".
    static QString nomeCopiaAutomatica(const QDateTime &quando = QDateTime::currentDateTime());

private:
    db::Database &m_db;
    EventosBackup m_eventos;
};

} // namespace vireo::backup
