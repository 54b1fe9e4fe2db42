#pragma once

#include <QString>

namespace vireo::updverify {

using namespace Qt::StringLiterals;

// The password of ZENTA's application account. The installation supplies it scrambled (with
// Cript and the key "ZENTA_APP") in the settings file "updverify.ini" beside the program,
// which should be readable by its owner only:
//     [ZENTA_APP]
//     SENHA=<the scrambled bytes in hexadecimal, two digits a byte>
class ZentaPassword
{
public:
    static inline const QString SettingsFile = u"updverify.ini"_s;
    static inline const QString Section = u"ZENTA_APP"_s;
    static inline const QString Key = u"SENHA"_s;

    // The password from the settings in folder (ending with a separator); empty, with a
    // warning on stderr, when the setting is missing or unreadable.
    static QString read(const QString &folder);
    // The setting's value for a password (what the installation stores).
    static QString scramble(const QString &password);
};

} // namespace vireo::updverify
