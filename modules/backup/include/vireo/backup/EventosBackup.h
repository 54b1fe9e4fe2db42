#pragma once

#include <QString>

#include <functional>

namespace vireo::backup {

// The questions a restore may ask; a window shows them, the command line answers them from
// its flags.
enum class Pergunta {
    VersaoDiferente, // the copy comes from another schema version
    OutraPrefeitura, // the copy comes from another city hall or department
    Descartes,       // rows the database refused would be left out
};

// How a copy or a restore reports and asks. Every member may be empty: no report, and every
// question answered No.
struct EventosBackup
{
    // The status line: "Copiando tabela X", "Restaurando tabela X", empty when idle.
    std::function<void(const QString &texto)> status;
    // Rows done of the current table (total: its row count, 0 when unknown): at its start,
    // every hundred rows and at its end.
    std::function<void(qint64 feitas, qint64 total)> progresso;
    // Called every hundred rows, at each table's end and while the archive is handled, so
    // that a window stays live.
    std::function<void()> processaEventos;
    // Yes is true.
    std::function<bool(Pergunta pergunta, const QString &texto)> pergunta;
};

} // namespace vireo::backup
