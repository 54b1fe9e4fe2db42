#include "ContaRegistros.h"

#include <QByteArray>

#include <cstring>

namespace vireo::backup::detail {

qint64 contaRegistros(QIODevice &arquivo)
{
    constexpr qsizetype kPedaco = 1024 * 1024;
    constexpr qsizetype kMarca = 5; // "<ROW" and the byte after it
    QByteArray pedaco(kPedaco + kMarca, Qt::Uninitialized);
    qint64 n = 0;
    qsizetype guardados = 0; // the start of a mark cut by the end of the last piece
    for (;;) {
        const qint64 lidos = arquivo.read(pedaco.data() + guardados, kPedaco);
        if (lidos <= 0)
            break;
        const char *p = pedaco.constData();
        const char *const fim = p + guardados + lidos;
        guardados = 0;
        // Only the row tags hold a "<" in a row: a search for it skips the values.
        while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(fim - p))))) {
            if (fim - p < kMarca) {
                guardados = fim - p;
                std::memmove(pedaco.data(), p, size_t(guardados));
                break;
            }
            const char depois = p[4];
            if (p[1] == 'R' && p[2] == 'O' && p[3] == 'W'
                && (depois == ' ' || depois == '/' || depois == '\t' || depois == '\r' || depois == '\n'))
                ++n;
            ++p;
        }
    }
    arquivo.seek(0);
    return n;
}

} // namespace vireo::backup::detail
