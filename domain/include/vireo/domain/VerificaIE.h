#pragma once

#include <QString>

#include <functional>

// Whether the HTML view that shows and prints permits and certificates can be used on this
// workstation. The registration view asks once when it opens and disables printing when not.
namespace vireo::domain::VireoLib {

enum class EstadoVisualizadorHtml {
    Disponivel,
    Ausente,      // its library or its helper process is not installed
    Inacessivel,  // installed, but this user may not read or run it
};

// True when the view is available; otherwise, when mostrarMensagens, shows why with the
// framework's error box.
bool VerificaIE(bool mostrarMensagens);

// Looks for the view's library and helper process where Qt keeps them.
EstadoVisualizadorHtml EstadoDoVisualizadorHtml();

// Replaces the probe (tests, or a host that links the view itself); an empty function puts
// the file probe back.
void DefineSondaVisualizadorHtml(std::function<EstadoVisualizadorHtml()> sonda);

} // namespace vireo::domain::VireoLib
