// The postal table at the size of the national one: generates 1,000,000 postal codes of 5,000
// municipalities (street names built the way real ones are), loads them with the import and
// measures each search of the lookup view, from the button to the first painted page, beside
// the bare statement through the data layer and beside the LIKE statement the lookup used to
// run. Run by hand, on the embedded engine:
//   build/bin/bench_cep [codes]
#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxModuleInterface.h"
#include "kvx/KvxPackage.h"
#include "kvx/KvxViewForm.h"
#include "kvx/MessageRecorder.h"
#include "vireo/cep/ImportacaoCep.h"
#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Criticas.h"
#include "vireo/domain/Schema.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using namespace vireo;

namespace {

// gera() picks from this list with m % 27, so that number must follow the length of the list.
const char *const kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                            "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
// Entries are drawn evenly, so repeats are weights: RUA fills 4 of 10 places and comes up in about
// 40% of the rows.
const char *const kTipos[] = {"RUA", "RUA", "RUA", "RUA", "AVENIDA", "TRAVESSA", "ALAMEDA", "PRACA", "ESTRADA", "RODOVIA"};
// Titles carry their own trailing space, because rua() joins title and name with nothing between
// them.
const char *const kTitulos[] = {"", "", "", "DOUTOR ", "PADRE ", "GENERAL ", "CORONEL ", "PROFESSOR ", "VEREADOR ",
                                "DONA ", "SANTA ", "SAO ", "MARECHAL ", "DESEMBARGADOR "};
const char *const kNomes[] = {"JOSE", "JOAO", "ANTONIO", "FRANCISCO", "CARLOS", "PAULO", "PEDRO", "LUCAS", "MARIA",
                              "ANA", "FRANCISCA", "ANTONIA", "ADRIANA", "JULIANA", "MARCIA", "FERNANDA", "BENEDITO",
                              "SEBASTIAO", "RUI", "AFONSO", "GETULIO", "TIRADENTES", "ANITA", "OLAVO", "MONTEIRO"};
const char *const kSobrenomes[] = {"DA SILVA", "DOS SANTOS", "PEREIRA", "ALVES", "FERREIRA", "RODRIGUES", "GOMES",
                                   "RIBEIRO", "CARVALHO", "BARBOSA", "LOPES", "MARTINS", "ARAUJO", "MELO", "BARROS",
                                   "CARDOSO", "TEIXEIRA", "CAVALCANTI", "LOBATO", "BILAC", "MACHADO", "VARGAS"};
// DOS PINHEIROS is what the "contains" search in main looks for. It is one of 20 themes, and rua()
// picks a theme one time in three, so about 1 row in 60 matches, some 16,700 of a million.
const char *const kTemas[] = {"DAS FLORES", "DOS PINHEIROS", "DAS ACACIAS", "DOS IPES", "XV DE NOVEMBRO",
                              "SETE DE SETEMBRO", "VINTE E UM DE ABRIL", "DA REPUBLICA", "DA INDEPENDENCIA",
                              "DAS PALMEIRAS", "DOS EUCALIPTOS", "DO COMERCIO", "DA PAZ", "DA LIBERDADE",
                              "DAS AMERICAS", "BRASIL", "PARANA", "SAO PAULO", "AMAZONAS", "DOS BANDEIRANTES"};
const char *const kBairros[] = {"CENTRO", "VILA NOVA", "JARDIM AMERICA", "SANTA CRUZ", "BOA VISTA", "SAO JOSE",
                                "INDUSTRIAL", "PLANALTO", "JARDIM DAS FLORES", "VILA OPERARIA", "ALTO DA GLORIA",
                                "PARQUE DOS LAGOS", "CIDADE JARDIM", "BELA VISTA", "PORTAO", "BOQUEIRAO"};

// The array is taken by reference so that N is deduced from it: the draw covers the whole list,
// and a list can grow without a count to update.
template <std::size_t N>
QString um(QRandomGenerator &r, const char *const (&lista)[N])
{
    return QString::fromLatin1(lista[r.bounded(int(N))]);
}

QString rua(QRandomGenerator &r)
{
    switch (r.bounded(3)) {
    case 0: return um(r, kTemas);
    case 1: return um(r, kTitulos) + um(r, kNomes) + u' ' + um(r, kSobrenomes);
    default: return um(r, kNomes) + u' ' + um(r, kSobrenomes);
    }
}

// The rows are kept in memory as well as in the file, in the same column order, so main can time
// bare inserts of the very data the import reads.
struct Gerado
{
    QString arquivoCep;
    QString arquivoMunicipios;
    // gera() sets this and municipio together, from one row; both stay empty when no town is small
    // enough to qualify.
    QString cepExemplo;   // a code in the middle of a town of average size
    QString municipio;    // the 5-character code of that town
    std::vector<QStringList> linhas;
};

// Towns of very different sizes, as in the real table: the codes of a town take a block of
// 5-digit prefixes; its streets follow each other with gaps.
Gerado gera(const QString &pasta, int codigos, int municipios)
{
    // A fixed seed, so that runs with the same arguments search the same table and their figures
    // can be compared.
    QRandomGenerator r(20261222);
    Gerado g;
    // Town i weighs 1/(i+1). With 5000 towns the weights add up to about 9.09, so of a million
    // codes the first town gets about 110,000, the second 55,000 and the last but one about 22.
    std::vector<double> peso(static_cast<std::size_t>(municipios));
    double soma = 0;
    for (int i = 0; i < municipios; ++i)
        soma += (peso[std::size_t(i)] = 1.0 / (i + 1.0));
    g.arquivoMunicipios = pasta + u"/municipios.txt"_s;
    g.arquivoCep = pasta + u"/cep.txt"_s;
    QFile fm(g.arquivoMunicipios), fc(g.arquivoCep);
    fm.open(QIODevice::WriteOnly);
    fc.open(QIODevice::WriteOnly);
    // Declared after the files, so the streams are destroyed first and flush into files still
    // open. Both files are complete once gera() returns, which the import counts on.
    QTextStream sm(&fm), sc(&fc);
    sc << "NU_CEP;ID_TIPO_LOGR;TE_DESCRICAO_CEP;NM_BAIRRO;SG_UF;ID_MUNI_PREV;ID_PAF\n";
    g.linhas.reserve(std::size_t(codigos));
    qint64 proximo = 1000000; // codes start at 01000000
    const qint64 espaco = 99999999 - proximo;
    for (int m = 0; m < municipios; ++m) {
        const QString uf = QString::fromLatin1(kUfs[m % 27]);
        // Two digits from m % 43 and three from m / 43, a pair that no two towns share: town 100
        // gives 25 and 002, so 25002. The municipalities file adds a sixth digit (250020) while
        // the postal rows keep five, so the two match only by prefix.
        const QString codigo = u"%1%2"_s.arg(11 + m % 43, 2, 10, QChar(u'0')).arg(m / 43, 3, 10, QChar(u'0'));
        sm << codigo << (m % 10) << ";MUNICIPIO " << (m + 1) << '\n';
        // Rounds down but leaves each town at least one code. The last town then takes the
        // remainder, which brings the total to codigos; it gets none if the rows ran out earlier,
        // as with fewer codes than towns.
        int quantos = std::max(1, int(codigos * peso[std::size_t(m)] / soma));
        if (m == municipios - 1)
            quantos = codigos - int(g.linhas.size()); // what the rounding left over
        // The widest step that still fits the range. For a million codes 98999999 / 1000000 is 98,
        // less one is 97, so steps run from 1 to 97 and the last code is at most 98000000, still 8
        // digits.
        const qint64 passo = std::max<qint64>(1, (espaco / codigos) - 1);
        for (int k = 0; k < quantos && int(g.linhas.size()) < codigos; ++k) {
            // The step is at least 1, so codes rise strictly and none repeats, and a town's codes
            // form one unbroken block.
            proximo += 1 + r.bounded(int(passo));
            const QString cep = u"%1"_s.arg(proximo, 8, 10, QChar(u'0'));
            // Braces evaluate their items from left to right, so the type, street and district are
            // drawn in that order.
            QStringList l{cep, um(r, kTipos), rua(r), um(r, kBairros), uf, codigo, u"%1001"_s.arg(m % 99)};
            sc << l.join(u';') << '\n';
            // The example is a town of about the average size.
            if (g.municipio.isEmpty() && quantos <= 2 * codigos / municipios && k == quantos / 2) {
                // Taken once, from the first town within twice the average. For a million codes
                // and 5000 towns the limit is 400; the 275th town, with 399 codes, is the first to
                // meet it, and its row k = 199 becomes the example.
                g.cepExemplo = cep;
                g.municipio = codigo;
            }
            g.linhas.push_back(std::move(l));
        }
    }
    return g;
}

// Returns the median in milliseconds, so one disturbed run doesn't move the figure: the first call
// isn't counted, and of five sorted times the third is taken. f runs vezes + 1 times and must bear
// repeating.
double ms(const std::function<void()> &f, int vezes = 5)
{
    f(); // warm cache
    std::vector<double> t;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Fetches the whole result and counts it here, so a time taken around it includes bringing over
// every row.
int conta(db::Database &db, const QString &sql, const std::vector<db::Value> &p)
{
    return int(db.queryAll(sql, p).size());
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which reads the variable as it starts. A platform already set
    // by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Line by line even into a pipe or file, so progress shows during the long steps.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int codigos = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir pasta;
    std::printf("Gerando %d CEPs de 5000 municípios...\n", codigos);
    const Gerado g = gera(pasta.path(), codigos, 5000);

    db::ConnectionParams params;
    params.serverName = pasta.filePath(u"cep.fdb"_s);
    params.userName = u"SYSDBA"_s;
    db::Database db = db::Database::create(params);
    domain::Schema::cria(db);

    // The import beside bare prepared inserts of the same rows in one transaction.
    QElapsedTimer e;
    {
        // The bare inserts get a database file of their own, so the import below starts on a table
        // they haven't touched.
        db::ConnectionParams p2 = params;
        p2.serverName = pasta.filePath(u"nua.fdb"_s);
        db::Database nua = db::Database::create(p2);
        domain::Schema::cria(nua);
        // Started after the schema is made: the time covers the prepare, the inserts and the
        // commit.
        e.start();
        db::Transaction t = nua.startTransaction();
        db::Statement s = nua.prepare(t, u"INSERT INTO TAB_CEP (NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, "
                                          "NM_BAIRRO, SG_UF, ID_MUNI_PREV, ID_PAF) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
        for (const QStringList &l : g.linhas) {
            s.setParams({l[0], l[1], l[2], l[3], l[4], l[5], l[6]});
            s.execute(t);
        }
        t.commit();
        const double nuas = double(e.elapsed()) / 1000;
        nua.drop();

        cep::ImportacaoCep imp(db);
        e.restart();
        const cep::ImportacaoCep::Resultado r = imp.importa(g.arquivoCep, g.arquivoMunicipios, {.substituir = true});
        const double importacao = double(e.elapsed()) / 1000;
        std::printf("importar-cep, %lld linhas (substituindo): %.1f s   | inserts preparados das mesmas linhas: %.1f s"
                    "   (meta: < 60 s)\n",
                    qint64(r.ceps), importacao, nuas);
        // The same file again, now over the table the first import filled, so its codes are
        // already there. No municipalities file is given this time.
        e.restart();
        const cep::ImportacaoCep::Resultado m = imp.importa(g.arquivoCep, QString(), {});
        std::printf("importar-cep, %lld linhas (mesclando sobre a tabela cheia): %.1f s\n", qint64(m.ceps),
                    double(e.elapsed()) / 1000);
    }
    // Firebird clears old record versions when a later read visits them. The full count visits the
    // whole table now, so the first timed search doesn't pay for it.
    db.scalar(u"SELECT COUNT(*) FROM TAB_CEP"_s); // the replaced rows garbage-collected
    // Neither the view nor the VireoLib calls below are handed db, so it is registered before
    // them.
    db::Session::registerDatabase(db);

    // The view, as the host opens it.
    kvx::MessageRecorder mensagens;
    kvx::KvxPackage::LoadPackage(u"CepTables50.bpl"_s, QCoreApplication::applicationDirPath());
    std::unique_ptr<kvx::KvxModuleInterface> intf(kvx::KvxClassRegistry::Create(u"TTBIntf"_s));
    QWidget pagina;
    pagina.resize(1000, 600);
    kvx::KvxViewForm *view = intf->OpenView(1, &pagina);
    pagina.show();
    // Lets the pending show and layout events run now, outside the first measured search.
    QApplication::processEvents();
    // These are the object names inside the view and must match exactly; findChild returns null
    // for a name it doesn't find.
    auto *edtCep = view->findChild<QLineEdit *>(u"edtCep"_s);
    auto *edtRua = view->findChild<QLineEdit *>(u"edtLogradouro"_s);
    auto *edtMun = view->findChild<QLineEdit *>(u"edtMunicipio"_s);
    auto *botao = view->findChild<QPushButton *>(u"btnPesquisar"_s);
    auto *grade = view->findChild<QTreeView *>();
    auto *dados = view->findChild<ui::DataGrid *>();
    // Sets all three fields, so nothing is left over from the case before. The action list is
    // updated before the click because a disabled button ignores click(). repaint() draws at once,
    // where update() would leave the painting until after the clock stopped.
    const auto pesquisa = [&](const QString &cep, const QString &rua, const QString &mun, bool todas) {
        return ms([&] {
            edtCep->setText(cep);
            edtRua->setText(rua);
            edtMun->setText(mun);
            view->findChild<ui::ActionList *>(u"actlMain"_s)->update();
            botao->click();
            // The first page painted.
            grade->viewport()->repaint();
            // For the "todas" column the remaining rows are fetched too, on top of the search and
            // the first page.
            if (todas) {
                dados->dataSet()->fetchAll();
                grade->viewport()->repaint();
            }
        });
    };
    const QString sel = u"SELECT NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, ID_MUNI_PREV, "
                         "ID_PAF FROM TAB_CEP WHERE "_s;
    // p goes with nua and pLike with like: a bare prefix for STARTING WITH, the same prefix plus %
    // for LIKE.
    struct Caso
    {
        const char *nome;
        QString cep, rua, mun;
        QString nua, like; // the statement the view runs, and the LIKE it replaced
        std::vector<db::Value> p, pLike;
    };
    const QString prefixo = g.cepExemplo.left(5);
    // Firebird can turn STARTING WITH a parameter into an index range, but not LIKE with a
    // parameter, whose pattern is unknown when the statement is prepared. The third case has no
    // prefix to use, so both its columns time the same statement.
    const Caso casos[] = {
        {"CEP, prefixo de 5 dígitos", prefixo, {}, {}, sel + u"NU_CEP STARTING WITH CAST(? AS VARCHAR(10))"_s,
         sel + u"NU_CEP LIKE CAST(? AS VARCHAR(10))"_s, {prefixo}, {prefixo + u'%'}},
        {"Município, código completo", {}, {}, g.municipio,
         sel + u"ID_MUNI_PREV STARTING WITH CAST(? AS VARCHAR(7))"_s,
         sel + u"ID_MUNI_PREV LIKE CAST(? AS VARCHAR(7))"_s, {g.municipio}, {g.municipio + u'%'}},
        {"Logradouro contém \"PINHEIROS\"", {}, u"PINHEIROS"_s, {},
         sel + u"TE_DESCRICAO_CEP LIKE CAST(? AS VARCHAR(72))"_s,
         sel + u"TE_DESCRICAO_CEP LIKE CAST(? AS VARCHAR(72))"_s, {u"%PINHEIROS%"_s},
         {u"%PINHEIROS%"_s}},
    };
    std::printf("\n%-34s %12s %12s %12s %12s %8s\n", "pesquisa", "1a página", "todas", "comando nu", "LIKE antigo",
                "linhas");
    std::printf("%-34s %12s %12s %12s %12s\n", "", "(vista)", "(vista)", "(todas)", "(todas)");
    for (const Caso &c : casos) {
        const double pagina = pesquisa(c.cep, c.rua, c.mun, false);
        const double todas = pesquisa(c.cep, c.rua, c.mun, true);
        const double nua = ms([&] { conta(db, c.nua, c.p); });
        const double like = ms([&] { conta(db, c.like, c.pLike); });
        // Runs the statement once more, untimed, just for the number of rows.
        std::printf("%-34s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %8d\n", c.nome, pagina, todas, nua, like,
                    conta(db, c.nua, c.p));
    }

    domain::rCep r;
    // One call is too short to time well, so each measured run makes 100 and the median is divided
    // by 100, giving milliseconds per call. The lookups below do the same.
    const double critica = ms([&] {
        for (int i = 0; i < 100; ++i)
            domain::VireoLib::CriticaCep(g.cepExemplo, r);
    }) / 100;
    const double chave = ms([&] {
        for (int i = 0; i < 100; ++i)
            conta(db, sel + u"NU_CEP = ?"_s, {g.cepExemplo});
    }) / 100;
    std::printf("%-34s %6.2f ms %9.2f ms %12s   (meta: < 2 ms)\n", "CriticaCep", critica, chave, "");
    const double nome = ms([&] {
        for (int i = 0; i < 100; ++i)
            domain::VireoLib::PegaNomeMunicipio(g.municipio);
    }) / 100;
    // SUBSTR on the column has to be worked out row by row, so an index on ID_MUNIC can't help.
    // STARTING WITH, timed next, finds the same town by its five-character prefix and can use one.
    const double substr = ms([&] {
        for (int i = 0; i < 100; ++i)
            conta(db, u"SELECT NM_MUNIC FROM TAB_MUNI WHERE SUBSTR(ID_MUNIC, 1, 5) = ?"_s, {g.municipio});
    }) / 100;
    const double pelaChave = ms([&] {
        for (int i = 0; i < 100; ++i)
            conta(db, u"SELECT NM_MUNIC FROM TAB_MUNI WHERE ID_MUNIC STARTING WITH ?"_s, {g.municipio});
    }) / 100;
    // The order differs from the measuring above: the STARTING WITH time is printed before the
    // SUBSTR one.
    std::printf("%-34s %6.2f ms %9.2f ms %9.2f ms (SUBSTR sem índice)\n", "PegaNomeMunicipio", nome, pelaChave, substr);
    std::printf("mensagens: %lld\n", qint64(mensagens.messages().size()));
    // Deleted while the database is still registered and open; only then is db unregistered and
    // its file dropped.
    delete view;
    db::Session::unregisterDatabase(db);
    db.drop();
    return 0;
}
