#pragma once

#include "kvx/KvxDBViewForm.h"

#include "vireo/db/DataSource.h"
#include "vireo/domain/TRegPrefeitura.h"
#include "vireo/domain/TRegUser.h"
#include "vireo/registration/GrupoEndereco.h"

#include <QDate>
#include <QPointer>

#include <memory>
#include <QVariant>

#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QGridLayout;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class TCepEdit;

namespace kvx {
class KvxActionButton;
class KvxDBNavigator;
class KvxQuery;
class KvxdxDBEdit;
class KvxdxDBGrid;
class KvxdxDBLookUpEdit;
class KvxdxDBPickEdit;
} // namespace kvx

namespace qor {
class TDBMatricula;
}

namespace vireo::registration {
class CadastroDados;
class FluxoCadastro;
} // namespace vireo::registration

class QPrinter;
class QWebEngineView;

// The registration view: the list of the works of a month (or year, or all), the document
// preview page, and the form of the owner, the work, its link and its certificates.
class TfrmCadastro : public kvx::KvxDBViewForm
{
    Q_OBJECT

public:
    TfrmCadastro(QWidget *owner, QWidget *parent);
    ~TfrmCadastro() override;

    vireo::registration::CadastroDados *dados() const { return m_dados; }
    vireo::registration::FluxoCadastro *fluxo() const { return m_fluxo.get(); }

    // --- the view's state
    vireo::domain::TRegUser CurrentUser;
    vireo::domain::TRegPrefeitura CityHall;
    bool CanEdit = false;
    bool BrowserOk = false;
    QDate WorkDate;
    qint16 CurrentYear = 0;
    QString ReturnWorkId;
    QString ReturnCertificateNo;
    QVariant ExpectedCertificateSeq;
    QString PermitOnEdit;
    QString CepOnEnter;
    QString TemplatePath;
    // The user's grid layout file; empty once the design layout was restored.
    QString LayoutFile;

    // --- controls the handlers reach
    QComboBox *cmbMes = nullptr;
    QComboBox *cmbAno = nullptr;
    QWidget *tshForm = nullptr;
    QWidget *tlbForm = nullptr;
    QTabWidget *pgcCadastro = nullptr;
    QTabWidget *pgcProprietario = nullptr;
    QTabWidget *pgcObra = nullptr;
    kvx::KvxdxDBGrid *grdHabitese = nullptr;
    kvx::KvxDBNavigator *navHabitese = nullptr;
    QLineEdit *edtAreaTotal = nullptr;

    // --- what the handlers do
    void FiltraQueryPorData();
    void RefreshDetalhes();
    void RefreshHabitese(bool novaObra);
    void RefreshMasterQuery();
    void RestauraGridPadrao();
    void ToolButton5Click(); // "Imprime": the list on paper
    void MostraFormulario();
    void actTabCepExecute();
    void dedMasterCepEnter(TCepEdit *editor);
    void dedMasterCepExit(TCepEdit *editor);
    // The workflow's commands.
    void tbtExtra2_TabListaClick(); // list <-> form
    void tbtInclui_TabListaClick(); // "Cadastra Nova Obra"
    void tbtExclui_TabListaClick(); // delete from the list
    void medMatriculaQBEExit();
    void ToolButton43Click();       // "Novo registro"
    void ToolButton44Click();       // "Apaga registro"
    void ToolButton46Click();       // "Salva registro"
    void ToolButton47Click();       // "Cancela alterações"
    void sbtSeqAlvaraClick();
    void sbtSeqLimpaClick();
    void dedAlvaraExit();
    void VerificaData();
    void dedNomeObraExit();
    void dblTipoVinculoChange();
    void actlMainUpdate() override;
    bool kvxDBGridKeyDown(QKeyEvent *event) override;

    // --- documents (the preview page)
    // "Emitir Alvará" / "Emitir Habite-se": from the list page or the form page.
    void actAlvaraExecute(bool habitese, bool daLista);
    // "Documentos Personalizados".
    void ToolButton4Click();
    // "Imprimir" and "Salvar PDF" of the preview page; both report when they have finished.
    void tbtExtra4Click();
    void SalvaPdf();
    // The preview page's close button: back to where the preview was opened from.
    void ToolButton30Click();
    bool Imprimindo() const { return m_imprimindo; }

    // A certificate row still being typed is written (its checks run) before the clerk goes on
    // elsewhere; one nothing was typed into goes. False when its checks kept it: the clerk is
    // taken back to it.
    bool gravaHabitesePendente();
    // An owner, work or link still being edited when the view closes: the clerk says whether
    // it is saved (its checks run) or dropped. False when the view is to stay.
    bool gravaCadastroPendente();

protected:
    void FormCreate() override;
    void kvxViewFormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void FormClose(kvx::TCloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaAcoes();
    void montaLista();
    void montaPreview();
    void montaFormulario();
    QWidget *montaProprietario();
    QWidget *montaObra();
    QWidget *montaDadosObra();
    QGroupBox *montaEndereco(const QString &titulo, vireo::db::DataSource *fonte, const QString &sufixo,
                             const QString &nomeCep, bool telefones, bool correspondencia);
    QWidget *montaAreas();
    void segueTipo(qor::TDBMatricula *edit, vireo::db::DataSource *fonte, const QString &campoTipo);
    kvx::KvxdxDBEdit *editor(QWidget *parent, vireo::db::DataSource *fonte, const QString &campo,
                             bool maiusculas = true);
    void aplicaCores();
    void aplicaAcesso();
    void bloqueiaColunasAuditoria();
    void emprestaNavegador();
    void devolveNavegador();
    void mostraControlesQBE();
    void atualizaAreaTotal();
    vireo::registration::GrupoEndereco grupoDoEditor(const TCepEdit *editor) const;
    QList<kvx::KvxQuery *> queries() const;

    void ligaFluxo();
    void ligaHabitese();
    bool foraDasCertidoes(const QWidget *w) const;
    void mostraHabitese();
    bool formularioEmFoco();
    void voltaParaLista();
    void focoNaLista();

    void montaAcoesDocumentos();
    QWebEngineView *navegador() const;
    void mostraDocumento(const QString &gabarito, const QString &habitese);
    void WebBrowserDownloadComplete(bool ok);
    void fimDaImpressao(bool ok);
    void fimDoPdf(const QString &arquivo, bool ok);

    vireo::registration::CadastroDados *m_dados = nullptr;
    std::unique_ptr<vireo::registration::FluxoCadastro> m_fluxo;
    std::unique_ptr<QPrinter> m_impressora;
    bool m_imprimindo = false;
    bool m_carregando = false;
    QString m_documentoPersonalizado;
    // The name "Salvar PDF" proposes for the document shown.
    QString m_nomePdf;
    QStackedWidget *m_tipoQbe = nullptr;
    QStackedWidget *m_numeroQbe = nullptr;
    QPointer<QWidget> m_navegador;
    QPointer<QWidget> m_casaNavegador;
    bool m_filtrando = false;
    bool m_gravandoHabitese = false;
};
