#pragma once

#include <QObject>
#include <QString>

class QDateTime;

namespace qor {

// A copy of the texts of a QorFileVersion.
struct TVersionInfo
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTradeMarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString FileAge;
};

// The strings of an executable's version block (a PE file's version resource, or the
// ".qorver" section of our own ELF binaries) with the file's date and size. Only FileName
// is writable; setting it reads the file. Nothing is ever reported: what cannot be read
// stays empty.
class QorFileVersion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString CompanyName READ CompanyName)
    Q_PROPERTY(QString FileDescription READ FileDescription)
    Q_PROPERTY(QString FileVersion READ FileVersion)
    Q_PROPERTY(QString InternalName READ InternalName)
    Q_PROPERTY(QString LegalCopyright READ LegalCopyright)
    Q_PROPERTY(QString LegalTradeMarks READ LegalTradeMarks)
    Q_PROPERTY(QString OriginalFileName READ OriginalFileName)
    Q_PROPERTY(QString ProductName READ ProductName)
    Q_PROPERTY(QString ProductVersion READ ProductVersion)
    Q_PROPERTY(QString Comments READ Comments)
    Q_PROPERTY(QString FileAge READ FileAge)
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(quint32 FileSize READ FileSize)

public:
    explicit QorFileVersion(QObject *owner = nullptr);
    QorFileVersion(QObject *owner, const QString &fileName);

    QString CompanyName() const { return m_info.CompanyName; }
    QString FileDescription() const { return m_info.FileDescription; }
    QString FileVersion() const { return m_info.FileVersion; }
    QString InternalName() const { return m_info.InternalName; }
    QString LegalCopyright() const { return m_info.LegalCopyright; }
    QString LegalTradeMarks() const { return m_info.LegalTradeMarks; }
    QString OriginalFileName() const { return m_info.OriginalFileName; }
    QString ProductName() const { return m_info.ProductName; }
    QString ProductVersion() const { return m_info.ProductVersion; }
    QString Comments() const { return m_info.Comments; }
    QString FileAge() const { return m_info.FileAge; }
    QString FileName() const { return m_fileName; }
    quint32 FileSize() const { return m_fileSize; }

    // Trimmed and stored; an empty name sets the defaults, any other reads the file.
    void setFileName(const QString &fileName);

    TVersionInfo versionInfo() const { return m_info; }

    // A file time as FileAge shows it: "dd/mm/yyyy hh:mm:ss" (the program's date format, not
    // the locale's), to the two seconds that a file's DOS date-time keeps.
    static QString formatFileAge(const QDateTime &lastWrite);

private:
    void setDefaults();
    void readFile();

    TVersionInfo m_info;
    QString m_fileName;
    quint32 m_fileSize = 0;
};

} // namespace qor
