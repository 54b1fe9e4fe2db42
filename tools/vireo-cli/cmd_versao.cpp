// vireo-cli versao-arquivo: the version information of a Windows (PE) or Linux (ELF)
// executable, as the program's about box and the update verifier read it.
#include "Cli.h"

#include "qor/QorFileVersion.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

using namespace vireo::cli;

namespace {

// A missing path is tested before a path that is not a file, since isFile is false for both and
// the user should learn which it is.
int run(const QStringList &args, Io &io)
{
    const Args a(args, {});
    a.expectPositional(1, 1);
    const QString file = a.positional()[0];
    const QFileInfo info(file);
    if (!info.exists())
        throw Failed(u"Arquivo não encontrado: %1"_s.arg(file));
    if (!info.isFile())
        throw Failed(u"Não é um arquivo: %1"_s.arg(file));

    const qor::QorFileVersion v(nullptr, file);
    // Size and date together tell whether anything was read. The texts are not tested, so a file
    // whose block leaves them all empty still gets its twelve lines.
    if (v.FileSize() == 0 && v.FileAge().isEmpty())
        throw Failed(u"O arquivo %1 não tem informação de versão."_s.arg(file));

    // The order here is the order of the output.
    const std::pair<const char *, QString> lines[] = {
        {"CompanyName", v.CompanyName()},
        {"FileDescription", v.FileDescription()},
        {"FileVersion", v.FileVersion()},
        {"InternalName", v.InternalName()},
        {"LegalCopyright", v.LegalCopyright()},
        {"LegalTradeMarks", v.LegalTradeMarks()},
        {"OriginalFileName", v.OriginalFileName()},
        {"ProductName", v.ProductName()},
        {"ProductVersion", v.ProductVersion()},
        {"Comments", v.Comments()},
        {"FileAge", v.FileAge()},
        {"FileSize", QString::number(v.FileSize())},
    };
    for (const auto &[name, value] : lines) {
        const QString label = QString::fromLatin1(name);
        // The longest label, OriginalFileName, has 16 characters; padding to 17 plus a blank
        // starts every value at column 19. An empty value leaves the bare label, without trailing
        // blanks.
        io.out << (value.isEmpty() ? label : label.leftJustified(17) + u' ' + value) << '\n';
    }
    return Ok;
}

const bool registered = registerCommand({
    u"versao-arquivo"_s,
    u"Mostra a informação de versão de um executável"_s,
    u"Uso: vireo-cli versao-arquivo ARQUIVO\n\n"
     "Escreve os dez textos do bloco de versão de um executável do Windows (PE,\n"
     "32 ou 64 bits) ou de um programa do Vireo para Linux (ELF), com a data e o\n"
     "tamanho do arquivo. Um campo que o bloco não traz sai vazio.\n"
     "Sai com 1 quando o arquivo não existe ou não tem bloco de versão."_s,
    run,
});

} // namespace
