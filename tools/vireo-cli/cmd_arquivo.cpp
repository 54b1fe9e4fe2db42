// vireo-cli arquivo: packs files into a backup archive (.bks), restores one, shows its title
// and file list.
#include "Cli.h"

#include "qor/BackupFile.h"
#include "qor/CodePages.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

using namespace vireo::cli;
using qor::TBackupFile;
using qor::TCompressionLevel;
using qor::TRestoreMode;

namespace {

// Matching is exact and case-sensitive. An unknown name gives nullopt, which empacotar turns into
// a usage error quoting what was typed. A missing --nivel does not come through here: empacotar
// then sets clDefault itself.
std::optional<TCompressionLevel> nivelDe(const QString &nome)
{
    if (nome == u"rapido")
        return TCompressionLevel::clFastest;
    if (nome == u"nenhum")
        return TCompressionLevel::clNone;
    if (nome == u"padrao")
        return TCompressionLevel::clDefault;
    if (nome == u"maximo")
        return TCompressionLevel::clMax;
    return std::nullopt;
}

// Same contract as nivelDe: nullopt means an unknown word, and restaurar refuses it before the
// archive is opened. Without --modo this is not called and TBackupFile keeps the mode it starts
// with.
std::optional<TRestoreMode> modoDe(const QString &nome)
{
    if (nome == u"todos")
        return TRestoreMode::rmAll;
    if (nome == u"sem-sobrescrever")
        return TRestoreMode::rmNoOverwrite;
    if (nome == u"mais-novos")
        return TRestoreMode::rmNewer;
    if (nome == u"existentes")
        return TRestoreMode::rmExisting;
    if (nome == u"existentes-mais-novos")
        return TRestoreMode::rmExistingNewer;
    return std::nullopt;
}

// The component's numbered errors, kept for the final message.
void guardaErros(TBackupFile &arquivo, QString &erro)
{
    // The handler holds a reference to the caller's erro, so that string must be alive during
    // every call that can report an error. It only stores the text and does not stop the run. A
    // second error replaces the first, and the caller looks at erro once the operation has
    // returned.
    arquivo.setOnError([&erro](TBackupFile &, qint32 codigo, const QString &texto) {
        erro = u"Erro %1: %2"_s.arg(codigo).arg(texto);
    });
}

// Unpacks a DOS date-time. The high 16 bits hold year since 1980 (7 bits), month (4) and day (5);
// the low 16 hold hour (5), minute (6) and seconds halved (5). Example: 1512137669 is 0x5A2163C5,
// where 45, 1, 1 give 01/01/2025 and 12, 30, 5 give 12:30:10.
QString dataDos(qint32 valor)
{
    // Unsigned, so the shift by 25 brings in zeros. Years from 2044 on set the top bit, and a
    // signed shift would turn them into a negative offset.
    const auto v = quint32(valor);
    const QDateTime d(QDate(int(1980 + (v >> 25)), int((v >> 21) & 15), int((v >> 16) & 31)),
                      QTime(int((v >> 11) & 31), int((v >> 5) & 63), int((v & 31) * 2)));
    // Zero has month 0 and day 0, so it ends here as an invalid date, as does a seconds field of
    // 30 or 31, which doubles to 60 or 62.
    return d.isValid() ? d.toString(u"dd/MM/yyyy hh:mm:ss"_s) : u"(data inválida)     "_s;
}

// Sets every option on the archive object first, then runs Backup, which calls back into the two
// handlers while it works. Bad options are thrown as UsageError and failures of the copy itself as
// Failed.
int empacotar(const Args &a, Io &io)
{
    // The action word counts as the first positional, so the minimum of three is the action, the
    // archive and one pattern. The number of patterns has no upper limit.
    a.expectPositional(3, -1);
    const QString nome = a.positional()[1];
    // "/s" given as an argument of its own belongs to the file pattern before it.
    QStringList specs;
    for (const QString &p : a.positional().mid(2)) {
        if (p.compare(u"/s"_s, Qt::CaseInsensitive) == 0 && !specs.isEmpty())
            specs.last() += u" /s"_s;
        else
            specs << p;
    }

    TBackupFile arquivo;
    QString erro;
    guardaErros(arquivo, erro);
    const QString titulo = a.value(u"--titulo"_s);
    if (!qor::fitsWindows1252(titulo))
        throw UsageError(u"O título tem caracteres que o arquivo de cópia não guarda (fora do Windows-1252)."_s);
    arquivo.setBackupTitle(titulo);
    if (a.has(u"--nivel"_s)) {
        const auto nivel = nivelDe(a.value(u"--nivel"_s));
        if (!nivel)
            throw UsageError(u"Nível desconhecido: %1"_s.arg(a.value(u"--nivel"_s)));
        arquivo.setCompressionLevel(*nivel);
    } else {
        arquivo.setCompressionLevel(TCompressionLevel::clDefault);
    }
    if (a.has(u"--volume"_s)) {
        // toInt returns 0 for text it cannot read, so ok is what tells "10MB" from a real 0. Zero
        // is let through on purpose, although it is below the minimum volume size.
        bool ok = false;
        const qint32 bytes = a.value(u"--volume"_s).toInt(&ok);
        if (!ok || (bytes != 0 && bytes < TBackupFile::MinimumMaxSize))
            throw UsageError(u"Tamanho de volume inválido: %1 (0 ou pelo menos %2 bytes)."_s
                                 .arg(a.value(u"--volume"_s))
                                 .arg(TBackupFile::MinimumMaxSize));
        arquivo.setMaxSize(bytes);
    }
    if (a.has(u"--incremental"_s))
        arquivo.setBackupMode(qor::TBackupMode::bmIncremental);
    // The option is a negative one: the list is stored unless --sem-lista is given. An archive
    // without it makes titulo print that there is no list.
    arquivo.setSaveFileID(!a.has(u"--sem-lista"_s));
    // Holds the latest volume name between calls, since each name is derived from the one before:
    // copia.bks, then copia.002, then copia.003. The handler uses it by reference, so it must live
    // until Backup returns.
    QString volume = nome;
    arquivo.setOnNeedDisk([&](TBackupFile &, quint16 disco, bool &) {
        volume = TBackupFile::VolumeFileName(volume, disco);
        io.out << "Volume " << disco << ": " << volume << '\n';
    });

    // An archive of nothing is a mistaken pattern, not a copy: refused before anything is written.
    if (TBackupFile::MatchingFileCount(specs, nome) == 0)
        throw Failed(u"Nenhum arquivo corresponde a %1; nenhuma cópia foi gerada."_s.arg(specs.join(u", "_s)));
    // Backup can fail in two ways, by returning false, perhaps after a numbered error was stored
    // in erro, or by throwing. Both end as Failed, so the success lines below are reached only
    // after a finished copy.
    try {
        if (!arquivo.Backup(specs, nome))
            throw Failed(erro.isEmpty() ? u"A cópia não foi concluída."_s : erro);
    } catch (const qor::EBackupFileError &e) {
        throw Failed(e.message());
    }
    io.out << "Cópia gerada: " << nome << '\n'
           << arquivo.FilesDone() << " arquivo(s), " << arquivo.TotalSize() << " bytes, compressão de "
           << arquivo.CompressionRate() << "%\n";
    return Ok;
}

// Checks the arguments, sets mode and path handling, then lets Restore do the work. The locals
// erro and falta collect the reason for a failure, because Restore itself only answers true or
// false.
int restaurar(const Args &a, Io &io)
{
    a.expectPositional(3, 3);
    const QString nome = a.positional()[1];
    const QString destino = a.positional()[2];
    // An unset shell variable gives an empty directory, which would send every file to the
    // path stored in the archive.
    if (destino.trimmed().isEmpty())
        throw UsageError(u"Informe o diretório de destino da restauração (o argumento está vazio)."_s);
    if (!QFileInfo::exists(nome))
        throw Failed(u"Arquivo não encontrado: %1"_s.arg(nome));

    TBackupFile arquivo;
    QString erro;
    guardaErros(arquivo, erro);
    if (a.has(u"--modo"_s)) {
        const auto modo = modoDe(a.value(u"--modo"_s));
        if (!modo)
            throw UsageError(u"Modo desconhecido: %1"_s.arg(a.value(u"--modo"_s)));
        arquivo.setRestoreMode(*modo);
    }
    arquivo.setRestoreFullPath(a.has(u"--caminho-completo"_s));
    // Volumes are looked for beside the first; a missing one ends the run.
    QString volume = nome;
    // Stays empty unless the handler below finds a volume missing. After a false result it tells
    // that case apart from the others.
    QString falta;
    // The handler only checks that the next volume exists and answers through continua. The name
    // moves forward only when the file is there, so for copia.bks it tests copia.002 first and
    // derives copia.003 from that.
    arquivo.setOnNeedDisk([&](TBackupFile &, quint16 disco, bool &continua) {
        const QString proximo = TBackupFile::VolumeFileName(volume, disco);
        if (!QFileInfo::exists(proximo)) {
            falta = proximo;
            continua = false;
            return;
        }
        volume = proximo;
    });

    try {
        if (!arquivo.Restore(nome, destino)) {
            // The order goes from the most to the least specific reason: the numbered error, then
            // the missing volume, then a general text when neither was recorded.
            if (!erro.isEmpty())
                throw Failed(erro);
            if (!falta.isEmpty())
                throw Failed(u"Volume não encontrado: %1"_s.arg(falta));
            throw Failed(u"A restauração não foi concluída."_s);
        }
    } catch (const qor::EBackupFileError &e) {
        // Both strings go into a single arg call, which replaces the markers in one pass. With two
        // chained calls, a "%2" inside the message would be taken for the place of the file name.
        throw Failed(u"%1: %2"_s.arg(e.message(), nome));
    }
    io.out << arquivo.FilesDone() << " arquivo(s) restaurado(s) em " << destino << '\n';
    return Ok;
}

// Reads the title, the totals and the stored list without restoring anything. Two tests must pass
// before anything is printed: no reported error, and a header that looks plausible.
int titulo(const Args &a, Io &io)
{
    a.expectPositional(2, 2);
    const QString nome = a.positional()[1];
    if (!QFileInfo::exists(nome))
        throw Failed(u"Arquivo não encontrado: %1"_s.arg(nome));
    TBackupFile arquivo;
    QString erro;
    guardaErros(arquivo, erro);
    QStringList lista;
    // One call supplies the title and the list, and the FileCount and TotalSize read below belong
    // to this header, so they must be read after it.
    const QString t = arquivo.GetArchiveTitle(nome, &lista);
    if (!erro.isEmpty())
        throw Failed(u"%1 não é um arquivo de cópia (.bks): %2"_s.arg(nome, erro));
    // The format has no mark of its own at the start: a header whose counts are negative or
    // whose title holds control characters did not come from a backup.
    const bool titleIsText = std::none_of(t.begin(), t.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; });
    // An empty title passes, because none_of is true for an empty range. Accented letters pass
    // too; a tab or a line break in the title is enough to refuse the file.
    if (arquivo.FileCount() < 0 || arquivo.TotalSize() < 0 || !titleIsText)
        throw Failed(u"%1 não é um arquivo de cópia (.bks)."_s.arg(nome));
    io.out << "Título: " << t << '\n' << "Total: " << arquivo.TotalSize() << " bytes em " << arquivo.FileCount() << " arquivo(s)\n";
    if (lista.isEmpty()) {
        io.out << "(sem lista de arquivos)\n";
        return Ok;
    }
    // Each line: path TAB DOS date-time "=" size.
    for (const QString &linha : std::as_const(lista)) {
        // Searching from the end keeps an "=" in the path harmless. In "/dados/a=b.xml", TAB,
        // "1512137669=2048", the last "=" is the one before the size, so the path comes out whole.
        const qsizetype tab = linha.lastIndexOf(u'\t');
        const qsizetype igual = linha.lastIndexOf(u'=');
        // Also catches a line without any "=", since igual is then -1 and below tab. Such lines
        // are printed as they stand instead of being cut at wrong places.
        if (tab < 0 || igual < tab) {
            io.out << linha << '\n';
            continue;
        }
        // Text between the separators that is not a 32-bit number converts to 0, which dataDos
        // shows as an invalid date. The size is only padded to 12 columns, so a longer one is not
        // cut.
        io.out << dataDos(linha.mid(tab + 1, igual - tab - 1).toInt()) << "  " << linha.mid(igual + 1).rightJustified(12) << "  "
               << linha.left(tab) << '\n';
    }
    return Ok;
}

// One option table serves all three actions: the first list takes a value, the second does not.
// Each action then checks its own number of positionals.
int run(const QStringList &args, Io &io)
{
    const Args a(args, {u"--titulo"_s, u"--nivel"_s, u"--volume"_s, u"--modo"_s},
                 {u"--incremental"_s, u"--sem-lista"_s, u"--caminho-completo"_s});
    // Must come before the action is read, because index 0 does not exist in an empty list.
    a.expectPositional(1, -1);
    const QString acao = a.positional()[0];
    if (acao == u"empacotar")
        return empacotar(a, io);
    if (acao == u"restaurar")
        return restaurar(a, io);
    if (acao == u"titulo")
        return titulo(a, io);
    throw UsageError(u"Ação desconhecida: %1 (use empacotar, restaurar ou titulo)."_s.arg(acao));
}

// The constant exists for its initialiser: that is what adds the command to the tool's table at
// start-up, with run as its entry point.
const bool registered = registerCommand({
    u"arquivo"_s,
    u"Empacota e restaura arquivos de cópia (.bks)"_s,
    u"Uso: vireo-cli arquivo empacotar ARQUIVO.bks [opções] ESPEC...\n"
        "     vireo-cli arquivo restaurar ARQUIVO.bks DIRETORIO [--modo MODO] [--caminho-completo]\n"
        "     vireo-cli arquivo titulo ARQUIVO.bks\n\n"
        "empacotar: guarda no arquivo os arquivos de cada ESPEC, um caminho com máscara\n"
        "opcional na última parte (/dados/*.xml). \" /s\" no fim da ESPEC, ou \"/s\" logo\n"
        "depois dela, inclui os subdiretórios. Opções:\n"
        "  --titulo T          título gravado no arquivo\n"
        "  --nivel N           compressão: rapido, nenhum, padrao (o usual) ou maximo\n"
        "  --volume BYTES      divide em volumes de até BYTES (ARQUIVO.002, .003...)\n"
        "  --incremental       só os arquivos alterados desde a última cópia incremental\n"
        "  --sem-lista         não grava a lista de arquivos no início\n"
        "restaurar: grava os arquivos no DIRETORIO, pelo nome (ou, com --caminho-completo,\n"
        "pelo caminho guardado abaixo dele). MODO: todos (o usual), sem-sobrescrever,\n"
        "mais-novos, existentes ou existentes-mais-novos. Os volumes seguintes são\n"
        "procurados ao lado do primeiro.\n"
        "titulo: mostra o título e a lista de arquivos guardada."_s,
    run,
});

} // namespace
