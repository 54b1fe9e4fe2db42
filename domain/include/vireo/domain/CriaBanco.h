#pragma once

#include "vireo/db/ConnectionParams.h"
#include "vireo/db/Database.h"

#include <QString>

#include <functional>

namespace vireo::domain {

// Creates a new, complete register database: the schema at the current version, its
// reference data and one user of level 3 (the system never creates the first user itself).
// The user's password is stored as a salted hash. Refuses an existing file. A local file is
// built under NomeTemporarioDoBanco and renamed when complete; the version item is written
// last. When a step fails the half-made database is dropped and the error passes on.
// complemento, when given, writes more into the new database (a sample register) before the
// version item, so that it is part of the same all-or-nothing creation. Returns the attachment.
db::Database CriaBanco(const db::ConnectionParams &params, const QString &login, const QString &senha,
                       const std::function<void(db::Database &)> &complemento = {});

// Checks of the first user's login and password, as the login window takes them (a login of
// up to 8 characters, upper-cased; a password of 1 to 8 characters without upper-case
// letters). Empty when valid, else the message.
QString CriticaLoginAdministrador(const QString &login);
QString CriticaSenhaAdministrador(const QString &senha);

// A random password of 8 lower-case letters and digits, as the login window can type it.
QString GeraSenha();

// The hidden name beside arquivo under which a new database is built: "." + its name +
// ".criando-" + the process id + "-" + a random suffix. Creating a database removes those of
// its name whose process has ended.
QString NomeTemporarioDoBanco(const QString &arquivo);

} // namespace vireo::domain
