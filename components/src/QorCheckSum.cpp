/*
 * Computes the CRC-32 or MD5 of a text's UTF-8 bytes or of a file and keeps the result until a
 * relevant setting changes. Execute and setGenerate(true) lead to compute, which picks a
 * calculation by source and type and stores its outcome together with the byte count. Setters drop
 * a result that no longer fits through setGenerate(false). File runs also report their position to
 * an optional progress handler.
 */
#include "qor/QorCheckSum.h"

#include "qor/UCodeCrc32.h"

#include <QFile>

#include <exception>

using namespace Qt::StringLiterals;

namespace qor {

QorCheckSum::QorCheckSum(QObject *owner) : QObject(owner) {}

void QorCheckSum::setCheckSource(TCheckSource source)
{
    m_source = source;
    // Drops the result even if the same source is set again.
    setGenerate(false);
}

void QorCheckSum::setCheckType(TCheckType type)
{
    m_type = type;
    setGenerate(false);
}

void QorCheckSum::setChkString(const QString &text)
{
    if (text == m_string)
        return;
    m_string = text;
    // With a file as source, the result does not depend on the text and is kept.
    if (m_source == csString)
        setGenerate(false);
}

void QorCheckSum::setChkFileName(const QString &fileName)
{
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    if (m_source == csFile)
        setGenerate(false);
}

void QorCheckSum::setGenerate(bool generate)
{
    // Asking again while a result stands does nothing, even if the file has changed on disk;
    // Execute switches off first to force a new run. After a failure the flag is false, so true
    // tries again.
    if (generate == m_generate)
        return;
    if (generate)
        compute();
    else
        clearResult();
}

bool QorCheckSum::Execute()
{
    setGenerate(false);
    setGenerate(true);
    return m_status.isEmpty();
}

QString QorCheckSum::CheckSum() const
{
    if (m_type == ctCrc32)
        return u"%1"_s.arg(m_crc, 8, 16, QLatin1Char('0'));
    return MD5ToString(m_digest).toLower();
}

QString QorCheckSum::Crc32ToDec() const
{
    return m_type == ctCrc32 ? QString::number(m_crc) : QString();
}

QString QorCheckSum::MD5ToString(const TMD5Digest &digest)
{
    QString s;
    for (quint8 b : digest)
        s += u"%1"_s.arg(b, 2, 16, QLatin1Char('0'));
    return s.toUpper();
}

QString QorCheckSum::ErrorText(int code, const QString &fileName)
{
    switch (code) {
    case ErrLookupTable:
        return u"Erro: Inconsistência na \"byte-wise CRCTable\" interna"_s;
    case ErrOpen:
        return u"Erro: Falha na abertura do arquivo %1."_s.arg(fileName);
    case ErrRead:
        return u"Erro: Falha na leitura de blocos do arquivo %1"_s.arg(fileName);
    case ErrMD5:
        return u"Erro: Falha na geração de MD5"_s;
    case ErrCrc32:
        return u"Erro: Falha na geração de Crc32"_s;
    default:
        return QString();
    }
}

void QorCheckSum::clearResult()
{
    m_generate = false;
    m_crc = 0;
    m_digest.fill(0);
    m_status.clear();
    m_length = 0;
}

void QorCheckSum::fail(int code)
{
    // Must come before the status is set, since it empties m_status.
    clearResult();
    m_status = ErrorText(code, m_fileName);
    m_errors.report(code, m_status);
}

void QorCheckSum::compute()
{
    if (m_source == csFile) {
        if (m_fileName.isEmpty()) {
            clearResult();
            // A missing name only sets the status; unlike the failures sent through fail, it is
            // not reported to m_errors.
            m_status = u"Erro: Nome do Arquivo não foi especificado."_s;
            return;
        }
        QFile probe(m_fileName);
        // Opened just to learn the size for the progress handler. If that fails the total is -1,
        // and the calculation below makes its own attempt and returns the error code.
        m_maxValue = probe.open(QIODevice::ReadOnly) ? probe.size() : -1;
        probe.close();
        m_position = 0;

        int code = 0;
        qint64 count = 0;
        quint32 crc = 0;
        TMD5Digest digest{};
        // Results go to locals and are published only on success, so a failed run leaves no
        // partial checksum.
        const bool ok = m_type == ctCrc32 ? CalcFileCRC32N(m_fileName, crc, code, count)
                                          : CalcMD5FileN(m_fileName, digest, code, count);
        if (!ok) {
            fail(code);
            return;
        }
        clearResult();
        m_crc = crc;
        m_digest = digest;
        // Keeps the low 32 bits of the count: a file of 4 GiB plus 5 bytes gives 5.
        m_length = qint32(quint32(quint64(count)));
        m_generate = true;
        return;
    }

    // Needed here for the length, which counts UTF-8 bytes and not characters: "ção" gives 5.
    const QByteArray bytes = m_string.toUtf8();
    quint32 crc = 0;
    TMD5Digest digest{};
    const bool ok = m_type == ctCrc32 ? CalcStringCRC32(m_string, crc) : CalcMD5String(m_string, digest);
    if (!ok) {
        fail(m_type == ctCrc32 ? ErrCrc32 : ErrMD5);
        return;
    }
    clearResult();
    m_crc = crc;
    m_digest = digest;
    m_length = qint32(bytes.size());
    m_generate = true;
}

void QorCheckSum::reportProgress()
{
    if (m_onProgress)
        m_onProgress(this, qint32(quint32(quint64(m_position))), qint32(quint32(quint64(m_maxValue))));
}

bool QorCheckSum::CalcStringCRC32(const QString &text, quint32 &crc) const
{
    if (!VerifyLookupTbl())
        return false;
    const QByteArray bytes = text.toUtf8();
    // CRC-32 starts with all bits set and inverts the register at the end; both steps are needed
    // to match the usual values.
    quint32 reg = 0xFFFFFFFFu;
    CalcCRC32(bytes.constData(), bytes.size(), reg);
    crc = ~reg;
    return true;
}

bool QorCheckSum::CalcMD5String(const QString &text, TMD5Digest &digest) const
{
    const QByteArray bytes = text.toUtf8();
    MD5_CTX context;
    MD5Init(context);
    MD5Update(context, bytes.constData(), bytes.size());
    MD5Final(digest, context);
    return true;
}

bool QorCheckSum::CalcFileCRC32N(const QString &fileName, quint32 &crc, int &errorCode, qint64 &byteCount)
{
    crc = 0;
    errorCode = 0;
    byteCount = 0;
    if (!VerifyLookupTbl()) {
        errorCode = ErrLookupTable;
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorCode = ErrOpen;
        return false;
    }
    try {
        // Reports once before reading, so the handler also sees the starting position, even for an
        // empty file.
        reportProgress();
        QByteArray block(Crc32BlockSize, Qt::Uninitialized);
        quint32 reg = 0xFFFFFFFFu;
        for (;;) {
            const qint64 n = file.read(block.data(), block.size());
            if (n < 0) {
                errorCode = ErrRead;
                return false;
            }
            if (n == 0)
                break;
            CalcCRC32(block.constData(), n, reg);
            byteCount += n;
            // byteCount is the caller's result; m_position feeds the handler and was reset in
            // compute.
            m_position += n;
            reportProgress();
        }
        // An empty file leaves the register at its start value, so the result is 0.
        crc = ~reg;
        return true;
    } catch (const std::exception &) {
        // Anything thrown on the way (the progress handler included) fails the run.
        errorCode = ErrCrc32;
        return false;
    }
}

bool QorCheckSum::CalcMD5FileN(const QString &fileName, TMD5Digest &digest, int &errorCode, qint64 &byteCount)
{
    digest.fill(0);
    errorCode = 0;
    byteCount = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorCode = ErrOpen;
        return false;
    }
    // As in the CRC run, the handler is called inside the try, so a std::exception from it ends
    // the run with an error code.
    try {
        reportProgress();
        MD5_CTX context;
        MD5Init(context);
        char block[MD5BlockSize];
        for (;;) {
            const qint64 n = file.read(block, sizeof block);
            if (n < 0) {
                errorCode = ErrRead;
                return false;
            }
            if (n == 0)
                break;
            MD5Update(context, block, n);
            byteCount += n;
            m_position += n;
            reportProgress();
        }
        // The digest is written only here; a read error leaves it zeroed.
        MD5Final(digest, context);
        return true;
    } catch (const std::exception &) {
        errorCode = ErrMD5;
        return false;
    }
}

} // namespace qor
