#pragma once

#include <QValidator>

namespace vireo::host {

// Turns what is typed or pasted into an edit to upper or lower case.
class CaseValidator : public QValidator
{
    Q_OBJECT

public:
    enum class Case { Upper, Lower };
    CaseValidator(Case c, QObject *parent);

    State validate(QString &input, int &pos) const override;

private:
    Case m_case;
};

} // namespace vireo::host
