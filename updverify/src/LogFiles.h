#pragma once

#include <QString>

namespace vireo::updverify {

using namespace Qt::StringLiterals;

// The small files through which the installer learns what the verifier found, in the
// verifier's own folder. The installer only looks whether they exist and what they say.
class LogFiles
{
public:
    static inline const QString InterBase = u"InstIB.Log"_s;
    static inline const QString Firebird = u"InstFB.Log"_s;
    static inline const QString Blocked = u"InstFlag.Log"_s;

    // folder ends with a separator.
    explicit LogFiles(const QString &folder);

    // Removes the three files, so what is there afterwards belongs to this run.
    void clear() const;
    // Creates the file anew with the text as its one line, in the platform's 8-bit encoding.
    void write(const QString &name, const QString &text) const;

private:
    QString m_folder;
};

} // namespace vireo::updverify
