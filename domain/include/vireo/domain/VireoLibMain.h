#pragma once

#include "vireo/domain/TRegUser.h"

#include <QString>

class QObject;

// Helpers of the VireoLib unit that reach the host's main window from anything inside it.
namespace vireo::domain::VireoLib {

// Climbs from the component to its top-level ancestor (a view docked into the main window
// climbs page, page control and so on up to the window) and returns the descendant of that
// ancestor with the given object name, or nullptr.
QObject *PegaComponenteDoMain(QObject *componente, const QString &nome);

// The logged-in user. The main window's "stbMain" carries the texts of its panels in its
// property "Panels" (a list of texts); the second reads " Usuário conectado: " + login. The
// login is the text after the first ": ". Its USUARIOS row fills name and e-mail and the
// access level (empty texts and level 1 when the row is missing). False, with the record
// untouched, when the status bar is not found.
bool PegaUsuarioLogado(QObject *componente, TRegUser &usuario);

// The login a status-bar panel text names: what follows the first ": ".
QString LoginDoPainel(const QString &painel);

} // namespace vireo::domain::VireoLib
