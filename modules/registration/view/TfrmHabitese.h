#pragma once

#include <QDialog>
#include <QString>

#include <optional>

namespace vireo::db {
class DataSource;
}

namespace kvx {
class KvxdxDBGrid;
}

// Which of a work's certificates a document is for: the list of the certificates, OK takes
// the chosen row's number.
class TfrmHabitese : public QDialog
{
    Q_OBJECT

public:
    TfrmHabitese(vireo::db::DataSource *certidoes, QWidget *parent);

    kvx::KvxdxDBGrid *grdHabitese = nullptr;

    // The chosen certificate's ID_HABITESE, nothing when the user cancels.
    static std::optional<QString> EscolheHabitese(vireo::db::DataSource *certidoes, QWidget *parent);

private:
    vireo::db::DataSource *m_certidoes;
};
