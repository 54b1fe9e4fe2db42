#pragma once

#include <QString>

#include <cstdint>

namespace vireo::domain {

// The logged-in user (a row of USUARIOS).
struct TRegUser
{
    QString IdUsuario;      // ID_USUARIO, the login name
    QString TxNome;         // TX_NOME
    QString TxEmail;        // TX_EMAIL
    std::int32_t CsAcesso = 0; // CS_ACESSO: 1 consultation, 2 registrations, 3 administrator
};

} // namespace vireo::domain
