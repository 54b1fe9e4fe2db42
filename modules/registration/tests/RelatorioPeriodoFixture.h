#pragma once

#include "RegistrationFixture.h"

namespace vireo::registration::test {

// A register of March 2026: permits and certificates inside the month (some on its last day
// with a time), before and after it, a work never completed, a permit date without a number
// and a work with two owners.
class RelatorioPeriodoDatabase : public RegistrationDatabase
{
protected:
    void SetUp() override;

    int addCertificate(int work, const QString &number, const QString &kind, const QDateTime &date, double area);

    static QDate de() { return {2026, 3, 1}; }
    static QDate ate() { return {2026, 3, 31}; }
};

} // namespace vireo::registration::test
