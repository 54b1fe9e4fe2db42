#pragma once

#include "vireo/db/Field.h"

#include <QString>

namespace vireo::registration {

// One of the view's four postal addresses: the fields a postal-code lookup fills. The
// street type is written in front of the street; the street-type columns stay as they are.
struct GrupoEndereco
{
    db::Field *cep = nullptr;
    db::Field *uf = nullptr;
    db::Field *bairro = nullptr;
    db::Field *municipio = nullptr;
    db::Field *rua = nullptr;
    db::Field *cidade = nullptr; // may be none
    db::Field *numero = nullptr;
    db::Field *complemento = nullptr;
    // The owner's and the work's location (not the correspondence or builder address):
    // emptying the editor empties the CEP field too.
    bool localizacao = false;

    // The fields of an address of the data set: suffix "" (location), "_CORR" or "_SOL".
    static GrupoEndereco de(db::DataSet &dataSet, const QString &sufixo, bool localizacao);

    // Looks the CEP up and fills the address. The CEP is read as a number and looked up with
    // eight digits (1234567 is 01234567). An unknown CEP (required): cepAoEntrar goes back
    // into the CEP field, the other fields keep their values, and the message comes back.
    // Not required: the address is emptied and the município becomes the city hall's.
    // Nothing happens unless the data set is editing. Empty when all went well.
    QString VerificaCEP(bool obrigatorio, const QString &cepAoEntrar) const;

    // The rule of leaving the CEP editor whose text is textoEditor: a CEP is looked up, no
    // CEP empties the address. The number and complement belong to the old CEP and are
    // emptied only when the CEP changed: passing through a filled address keeps them.
    // Only while the data set is editing or searching. Returns VerificaCEP's message.
    QString SaiDoCep(const QString &textoEditor, const QString &cepAoEntrar) const;
};

} // namespace vireo::registration
