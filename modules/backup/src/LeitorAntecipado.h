#pragma once

#include "vireo/db/DataPacketReader.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

namespace vireo::backup::detail {

// Reads a data packet's rows on a thread of its own while the caller inserts the rows read
// before: at most a few batches of rows wait between the two, so memory stays the same for any
// table. A reader's error reaches the caller at the row where it happened, as the reader's own
// DataPacketError. The device and the reader stay the caller's and are only read here until
// the last row or this object's end.
class LeitorAntecipado
{
public:
    explicit LeitorAntecipado(db::DataPacketReader &leitor);
    ~LeitorAntecipado();
    LeitorAntecipado(const LeitorAntecipado &) = delete;
    LeitorAntecipado &operator=(const LeitorAntecipado &) = delete;

    // The next row, as DataPacketReader::next gives it; false after the last one.
    bool next(std::vector<db::Value> &row);

private:
    using Lote = std::vector<std::vector<db::Value>>;

    void le();

    db::DataPacketReader &m_leitor;
    std::mutex m_mutex;
    std::condition_variable m_mudou;
    std::deque<Lote> m_prontos;
    std::vector<Lote> m_livres;      // batches handed back, their rows' storage kept
    bool m_fim = false;              // the reader gave its last row (or failed)
    bool m_parar = false;            // the caller is done
    std::exception_ptr m_erro;
    Lote m_atual;
    size_t m_posicao = 0;
    std::thread m_thread;
};

} // namespace vireo::backup::detail
