/*
 * Runs a producer thread, le(), that fills batches of rows, and a consumer, next(), that hands
 * them out one by one. Full batches travel through m_prontos and spent ones return through
 * m_livres, both under m_mutex, with m_mudou signalling either side. m_atual and m_posicao belong
 * to the consumer.
 */
#include "LeitorAntecipado.h"

namespace vireo::backup::detail {

namespace {

constexpr size_t kLinhasPorLote = 256;
constexpr size_t kLotesProntos = 4;

} // namespace

// The thread starts here and uses the other members at once, so m_thread must stay the last one
// declared.
LeitorAntecipado::LeitorAntecipado(db::DataPacketReader &leitor) : m_leitor(leitor), m_thread([this] { le(); }) {}

LeitorAntecipado::~LeitorAntecipado()
{
    {
        std::lock_guard lock(m_mutex);
        m_parar = true;
    }
    // Wakes a producer waiting on a full queue; otherwise the join would never return.
    m_mudou.notify_all();
    m_thread.join();
}

void LeitorAntecipado::le()
{
    for (;;) {
        Lote lote;
        {
            std::lock_guard lock(m_mutex);
            if (!m_livres.empty()) {
                lote = std::move(m_livres.back());
                m_livres.pop_back();
            }
        }
        lote.resize(kLinhasPorLote);
        size_t n = 0;
        std::exception_ptr erro;
        try {
            while (n < kLinhasPorLote && m_leitor.next(lote[n]))
                ++n;
        } catch (...) {
            // Handed to the caller, who meets it after the rows read before it.
            erro = std::current_exception();
        }
        lote.resize(n);
        // With 600 rows the batches hold 256, 256 and 88; with 512, a third, empty pass sets the
        // end.
        const bool fim = erro || n < kLinhasPorLote;
        {
            std::unique_lock lock(m_mutex);
            m_mudou.wait(lock, [this] { return m_parar || m_prontos.size() < kLotesProntos; });
            if (m_parar)
                return;
            if (n > 0)
                m_prontos.push_back(std::move(lote));
            m_erro = erro;
            m_fim = fim;
        }
        m_mudou.notify_all();
        if (fim)
            return;
    }
}

bool LeitorAntecipado::next(std::vector<db::Value> &row)
{
    if (m_posicao >= m_atual.size()) {
        std::unique_lock lock(m_mutex);
        if (!m_atual.empty()) {
            m_livres.push_back(std::move(m_atual));
            m_atual.clear();
        }
        m_posicao = 0;
        m_mudou.wait(lock, [this] { return !m_prontos.empty() || m_fim; });
        // The queue is drained before the error is looked at, so rows read ahead of a failure are
        // still delivered.
        if (m_prontos.empty()) {
            if (m_erro)
                std::rethrow_exception(m_erro);
            return false;
        }
        m_atual = std::move(m_prontos.front());
        m_prontos.pop_front();
        lock.unlock();
        m_mudou.notify_all();
    }
    // Swapped, so the caller's previous row goes back with the batch and its storage is reused.
    row.swap(m_atual[m_posicao++]);
    return true;
}

} // namespace vireo::backup::detail
