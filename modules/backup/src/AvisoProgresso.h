#pragma once

#include "vireo/backup/EventosBackup.h"

namespace vireo::backup::detail {

// A table's progress, passed to the events at its start, every so many rows and at its end:
// a window's bar and a round of its events per row added about 10 microseconds a row (3.7 s
// to 350,000 rows, offscreen), about a third of a restore.
class AvisoProgresso
{
public:
    static constexpr qint64 kLinhas = 100;

    AvisoProgresso(const EventosBackup &eventos, qint64 total) : m_eventos(eventos), m_total(total)
    {
        if (m_eventos.progresso)
            m_eventos.progresso(0, m_total);
    }

    void linha(qint64 feitas)
    {
        if (feitas % kLinhas == 0)
            avisa(feitas);
    }

    void fim(qint64 feitas) { avisa(feitas); }

private:
    void avisa(qint64 feitas) const
    {
        if (m_eventos.progresso)
            m_eventos.progresso(feitas, m_total);
        if (m_eventos.processaEventos)
            m_eventos.processaEventos();
    }

    const EventosBackup &m_eventos;
    qint64 m_total;
};

} // namespace vireo::backup::detail
