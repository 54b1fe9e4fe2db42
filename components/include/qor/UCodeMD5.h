#pragma once

#include <QCryptographicHash>

#include <array>

namespace qor {

using TMD5Digest = std::array<quint8, 16>;

// The running state of an MD5 digest (RFC 1321), through Qt's MD5.
struct MD5_CTX
{
    QCryptographicHash hash{QCryptographicHash::Md5};
};

void MD5Init(MD5_CTX &context);
void MD5Update(MD5_CTX &context, const void *bytes, qint64 count);
// The digest of everything fed since MD5Init; the state is reset afterwards.
void MD5Final(TMD5Digest &digest, MD5_CTX &context);

} // namespace qor
