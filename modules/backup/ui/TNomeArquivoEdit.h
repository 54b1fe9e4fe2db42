#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QFileDialog;
class QLineEdit;
class QToolButton;

// A file-name field: the name typed, or chosen with its button in a save or open dialog.
class TNomeArquivoEdit : public QWidget
{
    Q_OBJECT

public:
    enum class Tipo { Salvar, Abrir };

    TNomeArquivoEdit(Tipo tipo, const QString &tituloDialogo, QWidget *parent = nullptr);

    QString FileName() const;
    void setFileName(const QString &nome);
    // Whether the name in the field is the one last taken from the dialog (whose save mode
    // already asked before overwriting it).
    bool escolhidoNoDialogo() const { return !m_escolhido.isEmpty() && m_escolhido == FileName(); }
    QLineEdit *edit() const { return m_edit; }
    QToolButton *botao() const { return m_botao; }

    // The dialog its button opens, set up but not shown.
    std::unique_ptr<QFileDialog> criaDialogo() const;

signals:
    void fileNameChanged(const QString &nome);

private:
    void escolhe();

    Tipo m_tipo;
    QString m_titulo;
    QString m_escolhido;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_botao = nullptr;
};
