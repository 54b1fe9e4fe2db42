#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace vireo::domain::detail {

// The random numbers of the sample data. std::mt19937 is fully specified, so a seed gives the
// same rows everywhere; the standard distributions are not, hence the plain modulo.
class SampleRng
{
public:
    explicit SampleRng(std::uint32_t seed) : m_gen(seed) {}
    int below(int n) { return int(m_gen() % std::uint32_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    const QString &pick(const QStringList &list) { return list[below(int(list.size()))]; }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }

private:
    std::mt19937 m_gen;
};

} // namespace vireo::domain::detail
