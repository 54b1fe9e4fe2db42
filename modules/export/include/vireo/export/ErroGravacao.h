#pragma once

#include <QString>

#include <stdexcept>

namespace vireo::exportacao {

// The export file could not be written (disk full, file closed, a device error).
class ErroGravacao : public std::runtime_error
{
public:
    explicit ErroGravacao(const QString &mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString &mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

} // namespace vireo::exportacao
