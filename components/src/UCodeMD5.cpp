/*
 * Keeps a running hash in the context: init, then updates, then final, which copies the digest out
 * and resets the context for the next run.
 */
#include "qor/UCodeMD5.h"

#include <algorithm>

namespace qor {

void MD5Init(MD5_CTX &context) { context.hash.reset(); }

void MD5Update(MD5_CTX &context, const void *bytes, qint64 count)
{
    if (count > 0)
        context.hash.addData(QByteArrayView(static_cast<const char *>(bytes), count));
}

void MD5Final(TMD5Digest &digest, MD5_CTX &context)
{
    const QByteArray result = context.hash.result();
    std::copy_n(reinterpret_cast<const quint8 *>(result.constData()), digest.size(), digest.begin());
    context.hash.reset();
}

} // namespace qor
