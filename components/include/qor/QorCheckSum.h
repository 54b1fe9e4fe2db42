#pragma once

#include "qor/ErrorReporter.h"
#include "qor/UCodeMD5.h"

#include <QObject>
#include <QString>

#include <functional>

namespace qor {

// CRC-32 or MD5 of a file or of a text, as lower-case hexadecimal text. A file is read in
// fixed blocks, with progress reported after each. Failures leave the message in Status
// and, when numbered, go to the error event (else to the "Erro" box).
class QorCheckSum : public QObject
{
    Q_OBJECT

public:
    enum TCheckType { ctCrc32, ctMD5 };
    Q_ENUM(TCheckType)
    enum TCheckSource { csFile, csString };
    Q_ENUM(TCheckSource)

    // Position: bytes read so far; MaxValue: the file's size, -1 when it could not be taken.
    using TProgressEvent = std::function<void(QorCheckSum *Sender, qint32 Position, qint32 MaxValue)>;

    static constexpr qint64 Crc32BlockSize = 32768;
    static constexpr qint64 MD5BlockSize = 1024;

    // Error codes of the file variants.
    enum ErrorCode {
        ErrLookupTable = 1,
        ErrOpen = 2,
        ErrRead = 3,
        ErrMD5 = 4,
        ErrCrc32 = 5,
    };

    explicit QorCheckSum(QObject *owner = nullptr);

    TCheckSource CheckSource() const { return m_source; }
    void setCheckSource(TCheckSource source);
    TCheckType CheckType() const { return m_type; }
    void setCheckType(TCheckType type);
    QString ChkString() const { return m_string; }
    // The text's UTF-8 bytes are checked.
    void setChkString(const QString &text);
    QString ChkFileName() const { return m_fileName; }
    void setChkFileName(const QString &fileName);
    qint32 ChkLength() const { return m_length; }
    QString CheckSum() const;
    bool Generate() const { return m_generate; }
    // true computes the checksum, false clears the result; the current value does nothing.
    void setGenerate(bool generate);
    QString Status() const { return m_status; }

    void setOnProgress(TProgressEvent handler) { m_onProgress = std::move(handler); }
    void setOnError(ErrorEvent handler) { m_errors.setOnError(std::move(handler)); }

    // Computes afresh; true when Status is empty afterwards.
    bool Execute();
    // The CRC as an unsigned decimal number; empty for MD5.
    QString Crc32ToDec() const;

    static QString MD5ToString(const TMD5Digest &digest);
    // The Status text of a file variant's error code.
    static QString ErrorText(int code, const QString &fileName);

    bool CalcStringCRC32(const QString &text, quint32 &crc) const;
    bool CalcFileCRC32N(const QString &fileName, quint32 &crc, int &errorCode, qint64 &byteCount);
    bool CalcMD5String(const QString &text, TMD5Digest &digest) const;
    bool CalcMD5FileN(const QString &fileName, TMD5Digest &digest, int &errorCode, qint64 &byteCount);

private:
    void compute();
    void clearResult();
    void fail(int code);
    void reportProgress();

    TCheckSource m_source = csFile;
    TCheckType m_type = ctCrc32;
    QString m_string;
    QString m_fileName;
    bool m_generate = false;
    QString m_status;
    quint32 m_crc = 0;
    TMD5Digest m_digest{};
    qint32 m_length = 0;
    qint64 m_position = 0;
    qint64 m_maxValue = 0;
    TProgressEvent m_onProgress;
    ErrorReporter m_errors;
};

} // namespace qor
