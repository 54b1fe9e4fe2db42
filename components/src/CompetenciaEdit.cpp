#include "qor/CompetenciaEdit.h"

#include <QFocusEvent>

namespace qor {

TCompetenciaEdit::TCompetenciaEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(CompetenciaInputMask(m_anos));
    m_valores.Texto = CompetenciaVazia(m_anos);
    connect(this, &QLineEdit::textChanged, this, [this] { recalcula(); });
}

void TCompetenciaEdit::setYearDigits(TYearDigitsOptions anos)
{
    if (anos == m_anos)
        return;
    m_anos = anos;
    setInputMask(CompetenciaInputMask(anos));
    recalcula();
}

QString TCompetenciaEdit::Digitos() const
{
    // displayText has one character per mask position; the third is the "/".
    const QString shown = displayText();
    QString d = shown.left(2) + shown.mid(3);
    while (d.endsWith(u' '))
        d.chop(1);
    return d;
}

void TCompetenciaEdit::setDigitos(const QString &digitos) { setText(digitos); }

void TCompetenciaEdit::recalcula() { m_valores = DerivaCompetencia(Digitos(), m_anos); }

bool TCompetenciaEdit::CritCompet()
{
    const ResultadoCritCompet r = qor::CritCompet(Digitos(), m_anos, m_allow13, m_hoje(), m_required);
    if (r.digitos != Digitos())
        setText(r.digitos);
    // After setText, whose change recomputed the values as typed (a two-digit year).
    m_valores = r.valores;
    return !m_valores.Invalido();
}

void TCompetenciaEdit::DoExit()
{
    CritCompet();
    emit exited();
}

void TCompetenciaEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a context menu taking the focus is not leaving the edit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    DoExit();
}

} // namespace qor
