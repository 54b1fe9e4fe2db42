/*
 * Pairs a line edit with a "..." button that opens a file dialog for backup archives, in save or
 * open mode according to m_tipo. The line edit holds the name, whether typed or chosen: escolhe()
 * writes the dialog's choice into it, and textChanged passes either kind of change on as
 * fileNameChanged. escolhe() also remembers the chosen name, so that a caller can tell it from a
 * typed one.
 */
#include "TNomeArquivoEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

TNomeArquivoEdit::TNomeArquivoEdit(Tipo tipo, const QString &tituloDialogo, QWidget *parent)
    : QWidget(parent), m_tipo(tipo), m_titulo(tituloDialogo)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"edtNome"_s);
    m_botao = new QToolButton(this);
    m_botao->setObjectName(u"btnProcura"_s);
    m_botao->setText(u"..."_s);
    m_botao->setToolTip(m_titulo);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_botao);
    connect(m_edit, &QLineEdit::textChanged, this, &TNomeArquivoEdit::fileNameChanged);
    connect(m_botao, &QToolButton::clicked, this, &TNomeArquivoEdit::escolhe);
}

QString TNomeArquivoEdit::FileName() const { return m_edit->text().trimmed(); }

void TNomeArquivoEdit::setFileName(const QString &nome) { m_edit->setText(nome); }

std::unique_ptr<QFileDialog> TNomeArquivoEdit::criaDialogo() const
{
    auto d = std::make_unique<QFileDialog>(window(), m_titulo);
    d->setNameFilter(u"Arquivo de Backup (*.bks)"_s);
    d->setDefaultSuffix(u"bks"_s);
    if (m_tipo == Tipo::Salvar) {
        d->setAcceptMode(QFileDialog::AcceptSave);
        d->setFileMode(QFileDialog::AnyFile);
        // Asks before overwriting (the dialog's default); read-only files are not offered.
        d->setFilter(QDir::AllDirs | QDir::Files | QDir::Writable | QDir::NoDotAndDotDot);
    } else {
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
    }
    if (!FileName().isEmpty()) {
        // absolutePath() resolves a relative name against the current directory, so the dialog
        // opens in the folder the name refers to.
        d->setDirectory(QFileInfo(FileName()).absolutePath());
        d->selectFile(FileName());
    }
    return d;
}

void TNomeArquivoEdit::escolhe()
{
    const std::unique_ptr<QFileDialog> d = criaDialogo();
    if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty()) {
        setFileName(QDir::toNativeSeparators(d->selectedFiles().constFirst()));
        // Read back through FileName() so that it is stored trimmed, the form escolhidoNoDialogo()
        // compares; changing the field to another name makes that test false.
        m_escolhido = FileName();
    }
}
