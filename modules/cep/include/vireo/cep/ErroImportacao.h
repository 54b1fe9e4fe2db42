#pragma once

#include <QString>

#include <stdexcept>

namespace vireo::cep {

// The postal-table import could not run (a file that cannot be read, nothing to load); the
// tables are left as they were.
class ErroImportacao : public std::runtime_error
{
public:
    explicit ErroImportacao(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
    {
    }
    QString message() const { return m_mensagem; }

private:
    QString m_mensagem;
};

} // namespace vireo::cep
