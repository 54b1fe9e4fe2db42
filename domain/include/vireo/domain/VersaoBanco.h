#pragma once

#include <QDate>

#include <cstdint>

// The schema version kept in the database, the steps that bring a database of version n-1 to
// version n, and the daily clean-up of works that were never saved completely. All work on
// the application's open database (db::Session).
namespace vireo::domain::VireoLib {

// The item "VERSAO_BANCO" of VIREO_INI; -1 when it is missing. A value that is not a number
// raises db::DbUsageError.
std::int32_t PegaVersaoBanco();
// Records the version (inserts the item or updates it).
void AtualizaVersaoBanco(std::int32_t versao);

// One step per version. Each runs in one transaction of its own on the application's
// database: on success it is committed and the step returns true; on an error it is rolled
// back and the error passes on. Every change first checks that it is missing, so a step can
// run again. They change metadata and must run while no other workstation is connected.
// The caller records the version afterwards (AtualizaVersaoBanco).
bool AtualizaParaVersao2();
bool AtualizaParaVersao3();
bool AtualizaParaVersao4();
bool AtualizaParaVersao5();
bool AtualizaParaVersao6();
// Indexes the certificates' dates and the works' export marks, so the export run reads a
// month and finds the marks to settle without reading every work.
bool AtualizaParaVersao7();
// Makes certificate numbers unique (an index on the non-empty ones). A register that already
// holds a number twice is refused, the numbers named, so that they can be put right first.
bool AtualizaParaVersao8();
// Makes both views again with their rights and descriptions, the joined addresses declared as
// wide as their values (narrower, they could not be read once an address filled its columns).
bool AtualizaParaVersao9();
// Runs the step of the given version (2 to 9).
bool AtualizaParaVersao(int versao);

// Widens USUARIOS.ID_PASS to hold a salted password hash when an older database still has
// the 8 characters of the scrambled passwords. Whatever the version, in one transaction of
// its own; true when it changed the column. Same conditions as the steps.
bool AmpliaSenhas();

// Once a day (item "EXC_OBRAS_VAZIAS", dd/mm/yyyy) deletes the works whose DT_ATUALIZACAO is
// null, then recomputes the index statistics where the session may. Never fails: an error leaves everything as it was and is only noted on the
// program's diagnostic output, so the start-up goes on.
void DeletaObrasVazias(const QDate &hoje = QDate::currentDate());

} // namespace vireo::domain::VireoLib
