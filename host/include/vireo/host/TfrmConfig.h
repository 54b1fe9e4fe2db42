#pragma once

#include "vireo/db/Database.h"
#include "vireo/host/SystemConfiguration.h"

#include <QDialog>

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kvx {
class KvxQuery;
}
namespace qor {
class TDBMatricula;
}
namespace vireo::db {
class DataSource;
class UpdateSql;
} // namespace vireo::db
namespace vireo::ui {
class ActionList;
class DBCheckBox;
class DBEdit;
class PageControl;
} // namespace vireo::ui

namespace vireo::host {

class TTitleBar;

// The system configuration ("frmConfig"): the city hall's record with the numbering of
// permits and certificates, the two document templates with the markers they may hold, and
// where the database is. Its modal result is SystemConfiguration::Result; the rules are
// SystemConfiguration's, this window binds them.
class TfrmConfig : public QDialog
{
    Q_OBJECT

public:
    struct Context
    {
        QString applicationDirectory; // with a final separator
        QString databasePath;         // the host's
        // The host's open connection, when there is one, and the logged-in user's level.
        std::optional<db::Database> database;
        int accessLevel = 0;
    };
    explicit TfrmConfig(Context context, QWidget *parent = nullptr);
    ~TfrmConfig() override;

    const SystemConfiguration &rules() const { return m_rules; }
    // The location taken by the last confirmation (empty before one).
    const QString &location() const { return m_location; }

    // The activation: location, city hall row, markers, numbers (once, when first shown).
    void activate();
    // The OK button.
    void confirm();
    // actCancela, also Esc and the window's close.
    void reject() override;
    // Enables the controls for the current state (also run at idle time).
    void updateControls();

    TTitleBar *titleBar = nullptr;
    ui::ActionList *aclConfig = nullptr;
    QAction *actImprime = nullptr;
    QAction *actCancela = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancela = nullptr;
    ui::PageControl *pgcConfig = nullptr;
    QWidget *tshPrefeitura = nullptr;
    QWidget *tshGabaritos = nullptr;
    QWidget *tshConexao = nullptr;

    kvx::KvxQuery *quePrefeitura = nullptr;
    db::UpdateSql *updPrefeitura = nullptr;
    db::DataSource *dsrPrefeitura = nullptr;
    qor::TDBMatricula *dedCnpj = nullptr;
    ui::DBEdit *dedNome = nullptr;
    ui::DBEdit *dedCep = nullptr;
    ui::DBEdit *dedEndereco = nullptr;
    ui::DBEdit *dedNumero = nullptr;
    ui::DBEdit *dedComplemento = nullptr;
    ui::DBEdit *dedBairro = nullptr;
    ui::DBEdit *dedMunicipio = nullptr;
    ui::DBEdit *dedCidade = nullptr;
    ui::DBEdit *dedUf = nullptr;
    ui::DBEdit *dedTelefone = nullptr;
    ui::DBEdit *dedEmail = nullptr;
    ui::DBEdit *dedDepartamento = nullptr;
    ui::DBCheckBox *chkSeqAlvara = nullptr;
    ui::DBCheckBox *chkSeqHabitese = nullptr;
    QLineEdit *edtUltimoAlvara = nullptr;
    QLineEdit *edtUltimoHabitese = nullptr;

    QLabel *lblExplicacao = nullptr;
    QPlainTextEdit *mmoMarcadores = nullptr;
    QLineEdit *fedAlvara = nullptr;
    QLineEdit *fedHabitese = nullptr;
    QToolButton *btnAlvara = nullptr;
    QToolButton *btnHabitese = nullptr;

    QRadioButton *rbtLocal = nullptr;
    QRadioButton *rbtRemoto = nullptr;
    QLineEdit *edtLocal = nullptr;
    QToolButton *btnLocal = nullptr;
    QLineEdit *edtRemoto = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createCityHallPage();
    QWidget *createTemplatesPage();
    QWidget *createConnectionPage();
    ui::DBEdit *bind(const QString &name, const QString &field);
    void applyCreationRules();
    void showNumber(QLineEdit *field, const QString &generator, bool checked, bool &changed);
    void refreshNumbers();
    void cepLeft();
    void cnpjLeft();
    void chooseTemplate(QLineEdit *field);
    void chooseLocalDatabase();
    void printMarkers();
    bool onConnectionPage() const;

    Context m_context;
    SystemConfiguration m_rules;
    bool m_printerOnline = false;
    bool m_activated = false;
    bool m_permitNumberChanged = false;
    bool m_certificateNumberChanged = false;
    QString m_location;
};

} // namespace vireo::host
