/*
 * Holds the demonstration reference data and writes it to a database: name lists, invented towns
 * with their districts, a small code table and a generated postal-code table. The generator walks
 * the towns in order, draws a type and a name for every street and hands out ascending codes, so
 * its rows follow from the seed and from the sequence of draws. The loader writes codes, towns,
 * postal rows and a note on the sample in one transaction. The name lists are also lent out, so
 * that people generated elsewhere share the surnames and given names used for streets.
 */
#include "vireo/domain/ReferenceData.h"
#include "SampleRng.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include <QSet>
#include <QStringList>


using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

using Rng = detail::SampleRng;

// Lists like this one feed random picks, so adding or moving an entry can change what a given seed
// produces.
const QStringList kMaleNames{
    u"João"_s,    u"José"_s,     u"Antônio"_s,  u"Francisco"_s, u"Pedro"_s,    u"Luiz"_s,     u"Carlos"_s,
    u"Paulo"_s,   u"Manoel"_s,   u"Joaquim"_s,  u"Sebastião"_s, u"Benedito"_s, u"Alfredo"_s,  u"Augusto"_s,
    u"Ernesto"_s, u"Otávio"_s,   u"Raul"_s,     u"Valdemar"_s,  u"Leopoldo"_s, u"Henrique"_s, u"Aristides"_s,
    u"Bento"_s,   u"Cândido"_s,  u"Domingos"_s, u"Emílio"_s,    u"Fábio"_s,    u"Gustavo"_s,  u"Heitor"_s,
    u"Inácio"_s,  u"Jorge"_s,    u"Lauro"_s,    u"Miguel"_s,    u"Nestor"_s,   u"Orlando"_s,  u"Rodolfo"_s,
    u"Silvino"_s, u"Teodoro"_s,  u"Ulisses"_s,  u"Vicente"_s,   u"Waldir"_s,   u"Adão"_s,     u"Estanislau"_s,
    u"Hermínio"_s, u"Osvaldo"_s, u"Rubens"_s,   u"Zeferino"_s,
};
const QStringList kFemaleNames{
    u"Maria"_s,  u"Ana"_s,    u"Francisca"_s, u"Antônia"_s, u"Júlia"_s, u"Rosa"_s,   u"Helena"_s,
    u"Luíza"_s,  u"Tereza"_s, u"Benedita"_s,  u"Cecília"_s, u"Olga"_s,  u"Zélia"_s,  u"Amélia"_s,
    u"Clara"_s,  u"Dulce"_s,  u"Ester"_s,     u"Iracema"_s, u"Joana"_s, u"Lúcia"_s,  u"Marta"_s,
    u"Noêmia"_s, u"Rita"_s,   u"Sílvia"_s,    u"Vera"_s,    u"Wanda"_s, u"Yolanda"_s,
};
const QStringList kMaleTitles{u"Professor"_s, u"Doutor"_s,   u"Padre"_s,   u"Vereador"_s, u"Coronel"_s,
                              u"Pastor"_s,    u"Engenheiro"_s, u"Prefeito"_s, u"Deputado"_s, u"Capitão"_s,
                              u"Maestro"_s,   u"Frei"_s,     u"Monsenhor"_s, u"Sargento"_s, u"Tenente"_s};
const QStringList kFemaleTitles{u"Professora"_s, u"Irmã"_s, u"Dona"_s, u"Doutora"_s, u"Vereadora"_s};
// Some entries carry a particle. Code that wants just the family word takes the text after the
// last space, so "dos Reis" gives "Reis".
const QStringList kSurnames{
    u"Silva"_s,      u"Santos"_s,     u"Oliveira"_s,  u"Souza"_s,      u"Lima"_s,      u"Pereira"_s,
    u"Ferreira"_s,   u"Costa"_s,      u"Rodrigues"_s, u"Almeida"_s,    u"Nascimento"_s, u"Carvalho"_s,
    u"Gomes"_s,      u"Martins"_s,    u"Araújo"_s,    u"Ribeiro"_s,    u"Barbosa"_s,   u"Rocha"_s,
    u"Dias"_s,       u"Moreira"_s,    u"Cardoso"_s,   u"Teixeira"_s,   u"Mendes"_s,    u"Freitas"_s,
    u"Vieira"_s,     u"Batista"_s,    u"Machado"_s,   u"Campos"_s,     u"Ramos"_s,     u"Moraes"_s,
    u"Nunes"_s,      u"Correia"_s,    u"Pinto"_s,     u"Bueno"_s,      u"Schmidt"_s,   u"Kowalski"_s,
    u"Müller"_s,     u"Tanaka"_s,     u"Zanella"_s,   u"Bortolotto"_s, u"Andrade"_s,   u"Fonseca"_s,
    u"Castro"_s,     u"Prado"_s,      u"Guimarães"_s, u"Pires"_s,      u"Siqueira"_s,  u"Camargo"_s,
    u"Leite"_s,      u"Rezende"_s,    u"da Silva"_s,  u"dos Santos"_s, u"de Oliveira"_s, u"de Souza"_s,
    u"de Almeida"_s, u"da Costa"_s,   u"de Carvalho"_s, u"do Prado"_s, u"dos Reis"_s,  u"de Andrade"_s,
    u"Wolff"_s,      u"Lopes"_s,      u"Marques"_s,   u"Fagundes"_s,   u"Scheffer"_s,  u"Bertoldi"_s,
};
// Names streets are given besides people's.
const QStringList kThemes{
    u"das Flores"_s, u"dos Ipês"_s, u"das Palmeiras"_s, u"das Araucárias"_s, u"das Acácias"_s,
    u"dos Jacarandás"_s, u"das Orquídeas"_s, u"das Hortênsias"_s, u"dos Cedros"_s, u"das Magnólias"_s,
    u"dos Girassóis"_s, u"das Violetas"_s, u"das Margaridas"_s, u"dos Lírios"_s, u"das Camélias"_s,
    u"das Azaléias"_s, u"dos Pinheiros"_s, u"das Tulipas"_s, u"dos Eucaliptos"_s, u"das Gardênias"_s,
    u"dos Sabiás"_s, u"dos Canários"_s, u"das Gaivotas"_s, u"dos Bem-te-vis"_s, u"das Andorinhas"_s,
    u"dos Colibris"_s, u"das Garças"_s, u"dos Tucanos"_s, u"das Araras"_s, u"dos Pardais"_s,
    u"Paraná"_s, u"Santa Catarina"_s, u"Rio Grande do Sul"_s, u"São Paulo"_s, u"Minas Gerais"_s,
    u"Bahia"_s, u"Goiás"_s, u"Pernambuco"_s, u"Curitiba"_s, u"Londrina"_s, u"Maringá"_s,
    u"Ponta Grossa"_s, u"Cascavel"_s, u"Guarapuava"_s, u"Brasil"_s, u"Sete de Setembro"_s,
    u"Quinze de Novembro"_s, u"Treze de Maio"_s, u"Primeiro de Maio"_s, u"Vinte e Um de Abril"_s,
    u"Dezenove de Dezembro"_s, u"Vinte e Oito de Janeiro"_s, u"Marechal Deodoro"_s,
    u"Marechal Floriano Peixoto"_s, u"Duque de Caxias"_s, u"Barão do Rio Branco"_s, u"Tiradentes"_s,
    u"Santos Dumont"_s, u"Rui Barbosa"_s, u"Castro Alves"_s, u"José Bonifácio"_s, u"Dom Pedro II"_s,
    u"Princesa Isabel"_s, u"Getúlio Vargas"_s, u"Juscelino Kubitschek"_s, u"Tancredo Neves"_s,
    u"Carlos Gomes"_s, u"Machado de Assis"_s, u"Monteiro Lobato"_s, u"Olavo Bilac"_s,
    u"Anita Garibaldi"_s, u"Visconde de Mauá"_s, u"Oswaldo Cruz"_s, u"Vital Brasil"_s,
    u"Cândido Portinari"_s, u"Villa Lobos"_s, u"São José"_s, u"São Pedro"_s, u"Santa Rita"_s,
    u"Nossa Senhora Aparecida"_s, u"São Francisco de Assis"_s, u"Santo Antônio"_s, u"Santa Terezinha"_s,
    u"São Jorge"_s, u"Santa Luzia"_s, u"das Nações"_s, u"da Liberdade"_s, u"da Independência"_s,
    u"dos Imigrantes"_s, u"dos Pioneiros"_s, u"dos Expedicionários"_s, u"da Saudade"_s,
};

// A neighbourhood to be filled with generated streets. The rural flag selects both the road types
// and the way names are formed.
struct District
{
    QString name;
    // The number of streets attempted. The rows can be fewer, when no unused name turns up or the
    // town's range is full, or more, because some avenues take two codes.
    int streets;
    bool rural;
};

// The municipality the sample centres on, with its districts and their number of streets.
const std::vector<District> kMainDistricts{
    {u"Centro"_s, 260, false},           {u"Jardim América"_s, 150, false},    {u"Vila Nova"_s, 140, false},
    {u"São Cristóvão"_s, 130, false},    {u"Jardim das Flores"_s, 120, false}, {u"Parque Industrial"_s, 70, false},
    {u"Vila Operária"_s, 130, false},    {u"Jardim Primavera"_s, 110, false},  {u"Santa Cruz"_s, 120, false},
    {u"Boa Vista"_s, 120, false},        {u"Alto da Glória"_s, 100, false},    {u"Jardim Europa"_s, 110, false},
    {u"Vila Rica"_s, 100, false},        {u"Jardim Paraíso"_s, 110, false},    {u"Bela Vista"_s, 120, false},
    {u"São José"_s, 100, false},         {u"Jardim Universitário"_s, 90, false}, {u"Conjunto Esperança"_s, 120, false},
    {u"Vila Esperança"_s, 100, false},   {u"Jardim Tropical"_s, 90, false},    {u"Parque das Águas"_s, 80, false},
    {u"Vila Guarani"_s, 90, false},      {u"Jardim Alvorada"_s, 110, false},   {u"Cidade Alta"_s, 100, false},
    {u"Zona Rural"_s, 60, true},
};

struct Town
{
    // The first five digits of idMunic are what the postal rows store: "999010" becomes "99901".
    // They must differ between towns, since street rows are matched to their town by them.
    Municipio municipio;
    int cepPrefix;  // first five digits of the town's postal codes
    QString office; // social-security office serving it
    std::vector<District> districts; // empty: one postal code for the whole town
};

// The first entry is the principal municipality, so the order matters. The list is built at the
// first call by copying kMainDistricts, and therefore must not be asked for before this file's own
// statics are initialised.
const std::vector<Town> &towns()
{
    static const std::vector<Town> t{
        {{u"999010"_s, u"São Bento do Ivaí"_s}, 86990, u"17021010"_s, kMainDistricts},
        {{u"999028"_s, u"Santa Luzia da Serra"_s}, 86980, u"17021010"_s,
         {{u"Centro"_s, 45, false}, {u"Vila São Pedro"_s, 25, false}, {u"Interior"_s, 10, true}}},
        {{u"999036"_s, u"Porto Novo do Ivaí"_s}, 86975, u"17021020"_s,
         {{u"Centro"_s, 60, false}, {u"Jardim Bandeirantes"_s, 30, false}, {u"Vila Industrial"_s, 20, false}}},
        {{u"999044"_s, u"Campo Verde do Oeste"_s}, 86970, u"17021020"_s,
         {{u"Centro"_s, 35, false}, {u"Jardim Santa Mônica"_s, 20, false}}},
        {{u"999052"_s, u"Lagoa Dourada do Paraná"_s}, 86965, u"17021010"_s, {}},
        {{u"999060"_s, u"Ribeirão das Pedras"_s}, 86960, u"17021030"_s, {}},
    };
    return t;
}

QString streetType(Rng &rng, bool rural)
{
    if (rural)
        return rng.chance(80) ? u"Estrada"_s : u"Rodovia"_s;
    // The limits are cumulative, so a type's share is the distance from the limit before it. For
    // example, 85 passes 70 and 81 and stops at 88, giving Travessa a share of 7 in 100; Rua has
    // 70 and Viela the last 2.
    const int n = rng.below(100);
    if (n < 70)
        return u"Rua"_s;
    if (n < 81)
        return u"Avenida"_s;
    if (n < 88)
        return u"Travessa"_s;
    if (n < 93)
        return u"Alameda"_s;
    if (n < 96)
        return u"Praça"_s;
    if (n < 98)
        return u"Largo"_s;
    return u"Viela"_s;
}

QString personName(Rng &rng)
{
    // Drawn once and kept, so that the given name and the title below come from matching lists.
    const bool female = rng.chance(25);
    QString name = rng.pick(female ? kFemaleNames : kMaleNames) + u' ' + rng.pick(kSurnames);
    if (rng.chance(40)) {
        const QString second = rng.pick(kSurnames);
        // Avoids doubling a surname: "José da Silva" with a second draw of "Silva" stays as it is.
        if (!name.endsWith(second))
            name += u' ' + second;
    }
    if (rng.chance(40))
        name = rng.pick(female ? kFemaleTitles : kMaleTitles) + u' ' + name;
    return name;
}

QString streetName(Rng &rng, bool rural)
{
    if (rural) {
        // Rural roads are named after the places they lead to or the families along them.
        static const QStringList places{u"Linha"_s, u"Colônia"_s, u"Água"_s, u"Ribeirão"_s, u"Sítio"_s, u"Gleba"_s};
        // The particle is cut from the surname here, so "Linha" with "dos Reis" reads "Linha
        // Reis".
        return rng.chance(50) ? rng.pick(places) + u' ' + rng.pick(kSurnames).section(u' ', -1) : personName(rng);
    }
    return rng.chance(25) ? rng.pick(kThemes) : personName(rng);
}

QString cepText(int prefix, int suffix)
{
    // Both parts are padded with zeros to fixed widths, which keeps the code at eight digits:
    // 86990 and 7 give "86990007".
    return u"%1%2"_s.arg(prefix, 5, 10, QLatin1Char('0')).arg(suffix, 3, 10, QLatin1Char('0'));
}

} // namespace

// Rows are table, element and text. The elements of table 48 and table 35 reappear as the owner
// types "1" and "3" and the qualifications "51" to "55" in the sample works, so a changed code has
// to change there too.
const std::vector<CodigoDiverso> &ReferenceData::codigosDiversos()
{
    static const std::vector<CodigoDiverso> c{
        {u"48"_s, u"1"_s, u"CNPJ"_s},
        {u"48"_s, u"2"_s, u"CEI"_s},
        {u"48"_s, u"3"_s, u"CPF"_s},
        {u"35"_s, u"51"_s, u"PROPRIETÁRIO (Titular do Imóvel e da Obra)"_s},
        {u"35"_s, u"52"_s, u"DONO (Não titular do Imóvel)"_s},
        {u"35"_s, u"53"_s, u"CONSTRUTORA (Com registro no CREA)"_s},
        {u"35"_s, u"55"_s, u"INCORPORADORA (Abrangidos pela Lei nº 4.591/64)"_s},
    };
    return c;
}

const std::vector<Municipio> &ReferenceData::municipios()
{
    // The lambda runs once, at the first call. It keeps the order of towns(), on which
    // municipioPrincipal() relies, and the returned reference stays valid until the program ends.
    static const std::vector<Municipio> m = [] {
        std::vector<Municipio> r;
        for (const Town &t : towns())
            r.push_back(t.municipio);
        return r;
    }();
    return m;
}

const Municipio &ReferenceData::municipioPrincipal() { return municipios().front(); }

// The rows come town by town, the general code first and then the streets in ascending order.
// Callers that leave out the seed get the same table, which is how the sample works end up on
// streets that carrega() has stored.
std::vector<CepRow> ReferenceData::amostraCep(std::uint32_t semente)
{
    Rng rng(semente);
    std::vector<CepRow> rows;
    for (const Town &town : towns()) {
        const QString code = town.municipio.idMunic.left(5);
        // The town's general postal code.
        rows.push_back({cepText(town.cepPrefix, 0), QString(), QString(), QString(), ufAmostra(), code, town.office});
        // Streets are numbered through the town's range district by district, with gaps as in
        // the real table; 10 prefixes of 1000 codes each leave room for every street.
        int next = town.cepPrefix * 1000 + 10;
        // The average step is 2.5, so the 2830 streets of the principal town take about 7100 of
        // its 10000 codes, before district gaps and second avenue stretches. The prefixes of
        // smaller towns lie closer together than ten, so giving one of them many more streets
        // could carry its codes into the next town's.
        const int end = (town.cepPrefix + 10) * 1000;
        // Uniqueness holds within one town and for type and name together: a Rua and an Avenida
        // may share a name, and another town may repeat both.
        QSet<QString> used;
        // A town without districts skips this loop and keeps its general code alone.
        for (const District &d : town.districts) {
            for (int i = 0; i < d.streets; ++i) {
                const QString type = streetType(rng, d.rural);
                QString name;
                // A name that is too long or already used is cleared, so an empty name after the
                // loop means that all 50 attempts failed. The limit keeps a district with more
                // streets than available names from looping forever.
                for (int attempt = 0; attempt < 50; ++attempt) {
                    name = streetName(rng, d.rural);
                    if (name.size() <= 45 && !used.contains(type + name))
                        break;
                    name.clear();
                }
                // The street is given up without using a code.
                if (name.isEmpty())
                    continue;
                used.insert(type + name);
                // Appends one row and moves the counter on. It captures by reference, so that both
                // stretches of an avenue advance the same counter.
                const auto add = [&](const QString &street) {
                    if (next >= end)
                        return; // the town's range is full
                    // Upper case, as the lookup's street box types it.
                    rows.push_back({cepText(next / 1000, next % 1000), type, street.toUpper(), d.name, ufAmostra(), code,
                                    town.office});
                    // Steps of 1 to 4 leave unused codes between neighbouring streets.
                    next += 1 + rng.below(4);
                };
                // Long avenues have one code per stretch (the whole text still fits a work's
                // street column).
                if (type == u"Avenida"_s && name.size() <= 33 && rng.chance(20)) {
                    add(name + u" - até 999/1000"_s);
                    // This longer ending has 22 characters, so a name of 33 grows to 55, the
                    // length at which the sample works cut their street column.
                    add(name + u" - de 1001/1002 ao fim"_s);
                } else {
                    add(name);
                }
            }
            next += 10 + rng.below(20); // the next district starts a little further on
        }
    }
    return rows;
}

const QStringList &ReferenceData::prenomes(bool femininos) { return femininos ? kFemaleNames : kMaleNames; }

const QStringList &ReferenceData::sobrenomes() { return kSurnames; }

QString ReferenceData::notaAmostra()
{
    // Kept in VIREO_INI.TX_DESCRICAO, VARCHAR(255).
    return u"Tabela de CEP de demonstração, com CEPs fictícios. Substitua-a pela tabela oficial em "
           u"Ferramentas > Tabela CEP > Atualização ou com vireo-cli importar-cep BANCO ARQUIVO --substituir."_s;
}

// The inserts neither clear the tables nor look for existing rows, so a caller must expect trouble
// or duplicates when the data is already there.
void ReferenceData::carrega(db::Database &db)
{
    db::Transaction tr = db.startTransaction();
    {
        // The block ends the statement's life before the transaction is committed; the two blocks
        // below do the same.
        db::Statement s =
            db.prepare(tr, u"INSERT INTO TAB_COD_DIV (CS_TAB, CS_ELEM, NM_ELEM) VALUES (?, ?, ?)"_s);
        for (const CodigoDiverso &c : codigosDiversos()) {
            s.setParams({c.csTab, c.csElem, c.nmElem});
            s.execute(tr);
        }
    }
    {
        db::Statement s = db.prepare(tr, u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES (?, ?)"_s);
        for (const Municipio &m : municipios()) {
            s.setParams({m.idMunic, m.nmMunic});
            s.execute(tr);
        }
    }
    {
        db::Statement s = db.prepare(tr, u"INSERT INTO TAB_CEP (NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, "
                                         u"SG_UF, ID_MUNI_PREV, ID_PAF) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
        // A general postal code has no type, street or district. Those go in as NULL instead of
        // empty text.
        const auto orNull = [](const QString &s) { return s.isEmpty() ? db::null() : db::Value(s); };
        for (const CepRow &c : amostraCep()) {
            s.setParams({c.nuCep, orNull(c.idTipoLogr), orNull(c.teDescricaoCep), orNull(c.nmBairro), c.sgUf,
                         c.idMuniPrev, c.idPaf});
            s.execute(tr);
        }
    }
    // The note is written in the same transaction as the rows it describes, so the two become
    // visible together at the commit.
    tr.execute(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES (?, ?)"_s, {itemAmostra(), notaAmostra()});
    tr.commit();
}

} // namespace vireo::domain
