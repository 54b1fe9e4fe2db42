/*
 * Keeps the address columns of a dataset in step with its CEP column. The group holds field
 * pointers borrowed from the dataset, found by column name plus suffix, so it is usable only while
 * that dataset lives. Leaving the CEP editor enters through SaiDoCep, which hands typed text to
 * VerificaCEP for lookup and filling, or clears the address itself when the editor is blank.
 * Problems come back as message text; an empty string means there is nothing to report.
 */
#include "vireo/registration/GrupoEndereco.h"

#include "vireo/db/DataSet.h"
#include "vireo/domain/Criticas.h"
#include "vireo/domain/VireoLib.h"

#include "qor/Clipper.h"

using namespace Qt::StringLiterals;

namespace vireo::registration {

namespace {

bool editando(const db::Field *f)
{
    const db::DataSetState s = f->dataSet()->state();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

void esvazia(db::Field *f)
{
    if (f)
        f->clear();
}

} // namespace

GrupoEndereco GrupoEndereco::de(db::DataSet &d, const QString &sufixo, bool localizacao)
{
    GrupoEndereco g;
    g.cep = d.fieldByName(u"NU_CEP"_s + sufixo);
    g.uf = d.fieldByName(u"CS_UF"_s + sufixo);
    g.bairro = d.fieldByName(u"NM_BAIRRO"_s + sufixo);
    g.municipio = d.fieldByName(u"ID_MUNICIPIO"_s + sufixo);
    g.rua = d.fieldByName(u"NM_ENDERECO"_s + sufixo);
    // Unlike the other columns this one is optional: the pointer may be null, so later uses go
    // through esvazia or a null check.
    g.cidade = d.findField(u"NM_CIDADE"_s + sufixo);
    g.numero = d.fieldByName(u"NU_ENDERECO"_s + sufixo);
    g.complemento = d.fieldByName(u"COMPL_ENDERECO"_s + sufixo);
    g.localizacao = localizacao;
    return g;
}

QString GrupoEndereco::VerificaCEP(bool obrigatorio, const QString &cepAoEntrar) const
{
    const domain::TRegPrefeitura prefeitura = domain::VireoLib::PegaDadosPrefeitura();
    if (!editando(cep))
        return {};
    // No address still leaves a municipality, the one from the prefeitura data, rather than null.
    const auto semEndereco = [&] {
        esvazia(uf);
        esvazia(bairro);
        esvazia(rua);
        esvazia(cidade);
        municipio->setValue(prefeitura.IdMunicipio);
    };
    if (cep->isNull() || cep->asString().trimmed().isEmpty()) {
        if (obrigatorio)
            return u"O CEP deve ser informado."_s;
        semEndereco();
        return {};
    }
    const QString oito = qor::Strzero(cep->asString().trimmed().toLongLong(), 8);
    domain::rCep achado;
    const QString erro = domain::VireoLib::CriticaCep(oito, achado);
    if (!erro.isEmpty()) {
        // When the CEP is optional a failed lookup is no error: the address is emptied and the
        // typed CEP stays.
        if (!obrigatorio) {
            semEndereco();
            return {};
        }
        // Putting the entry value back also makes the comparison in SaiDoCep find no change, so
        // number and complement survive a rejected CEP.
        cep->setValue(cepAoEntrar);
        return erro;
    }
    // The CEP as it was looked up (seven typed digits become eight).
    cep->setValue(oito);
    bairro->setValue(achado.NmBairro);
    rua->setValue(achado.TeDescricaoCep.isEmpty() ? QString() : achado.IdTipoLogr + u' ' + achado.TeDescricaoCep);
    uf->setValue(achado.SgUf);
    municipio->setValue(achado.IdMuniPrev);
    if (cidade)
        cidade->setValue(achado.NmMunic);
    return {};
}

QString GrupoEndereco::SaiDoCep(const QString &textoEditor, const QString &cepAoEntrar) const
{
    const db::DataSetState s = cep->dataSet()->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert && s != db::DataSetState::SetKey)
        return {};
    QString erro;
    if (!textoEditor.trimmed().isEmpty()) {
        // In SetKey state this returns at once without a lookup, because editando accepts only
        // Edit and Insert.
        erro = VerificaCEP(true, cepAoEntrar);
    } else {
        esvazia(uf);
        esvazia(bairro);
        esvazia(municipio);
        esvazia(rua);
        esvazia(cidade);
        if (localizacao)
            esvazia(cep);
    }
    // Number and complement belong to the old street. The test comes after VerificaCEP so it sees
    // the padded value: with "01310100" on entry, typing "1310100" counts as unchanged.
    if (cep->asString() != cepAoEntrar) {
        esvazia(numero);
        esvazia(complemento);
    }
    return erro;
}

} // namespace vireo::registration
