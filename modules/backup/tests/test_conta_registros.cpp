/*
 * Checks that the row count of a data packet matches its real row tags, wherever the pieces it is
 * read in happen to end, and that counting leaves the file at its start. Each case is written to a
 * temporary file by one helper, which makes both checks possible.
 */
#include "ContaRegistros.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace vireo::backup;

namespace {

constexpr qsizetype kPedaco = 1024 * 1024; // the piece the count reads at a time

const QByteArray kCabecalho = "<?xml version=\"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                              "<METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS>"
                              "<PARAMS/></METADATA><ROWDATA>";

qint64 conta(const QByteArray &conteudo)
{
    QTemporaryFile f;
    EXPECT_TRUE(f.open());
    f.write(conteudo);
    f.seek(0);
    const qint64 n = detail::contaRegistros(f);
    EXPECT_EQ(f.pos(), 0);
    return n;
}

} // namespace

TEST(ContaRegistros, CountsRowTagsOnly)
{
    struct Caso
    {
        const char *linhas;
        qint64 esperado;
    };
    // An escaped tag inside a value is text, and names that merely begin with ROW are other tags.
    const Caso casos[] = {
        {"", 0},
        {"<ROW A=\"1\"/>", 1},
        {"<ROW/>", 1},
        {"<ROW\tA=\"1\"/>\r\n<ROW\nA=\"2\"/>\n<ROW\rA=\"3\"/>", 3},
        {"<ROW A=\"&lt;ROW A=&quot;x&quot;/&gt;\"/>", 1},
        {"<ROW RowState=\"4\" A=\"1\"/><ROWS/><ROWX A=\"1\"/>", 1},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(conta(kCabecalho + c.linhas + "</ROWDATA></DATAPACKET>"), c.esperado) << c.linhas;
    EXPECT_EQ(conta(QByteArray()), 0);
}

TEST(ContaRegistros, ARowTagCutByTheEndOfAPieceCountsOnce)
{
    // A second row starts at every place around the end of the first piece, a tag that only
    // looks like a row's too.
    for (const QByteArray &marca : {QByteArray("<ROW "), QByteArray("<ROWDATA>")})
        for (qsizetype antes = -6; antes <= 6; ++antes) {
            QByteArray conteudo = kCabecalho + "<ROW A=\"";
            // The filler ends at kPedaco + antes and the tag starts three bytes later: with antes
            // = -5, two of its bytes fall in the first piece and the rest in the second.
            conteudo += QByteArray(kPedaco + antes - conteudo.size(), 'x');
            conteudo += "\"/>";
            conteudo += marca + "A=\"y\"/><ROW A=\"z\"/></ROWDATA></DATAPACKET>";
            EXPECT_EQ(conta(conteudo), marca == "<ROW " ? 3 : 2) << marca.constData() << " at " << antes;
        }
}
