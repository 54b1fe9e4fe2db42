#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// Small rules of the registration view that depend on nothing but their arguments.
namespace vireo::registration::RegrasCadastro {

// Access levels: 1 consultation and printing, 2 registrations, 3 administrator.
bool PodeEditar(int csAcesso);
// The audit columns of the list can be brought into view by an administrator only.
bool ColunasAuditoriaLiberadas(int csAcesso);
const QStringList &ColunasAuditoria();

// Panel colours by tag (1 title panels, 2 work header, 3 owner identification), 0xRRGGBB;
// none for another tag.
std::optional<unsigned> CorDoPainel(int tag, bool podeEditar);
// The preview page's title panel (red while a custom document is shown).
unsigned CorDoTituloPreview();

// Key filters: CEP editors take digits and backspace; telephone, fax and DDD editors also
// "(", ")" and "-".
bool AceitaTeclaCep(QChar tecla);
bool AceitaTeclaTelefone(QChar tecla);

// The owner's number as the list draws it: 14 digits as 99.999.999/9999-99, anything
// else as 999.999.999-99.
QString FormataCnpjCpf(const QString &id);
// The list's first column: "CNPJ" for kind "1", "CPF" otherwise.
QString TipoCnpjCpf(const QString &csTipResp);

// Whether the clipboard's text, on entering a CEP editor, replaces the CEP: a number above
// zero that differs from the CEP there.
bool ClipboardTrazCep(const QString &clipboard, const QString &cepAtual);

} // namespace vireo::registration::RegrasCadastro
