#include "RelatorioPeriodoFixture.h"

namespace vireo::registration::test {

namespace {

QDateTime at(int month, int day, int hour = 0, int minute = 0) { return {QDate(2026, month, day), QTime(hour, minute)}; }

} // namespace

int RelatorioPeriodoDatabase::addCertificate(int work, const QString &number, const QString &kind,
                                             const QDateTime &date, double area)
{
    return insert(u"HABITESE"_s,
                  {{u"ID_OBRA"_s, work}, {u"ID_HABITESE"_s, number}, {u"AREA"_s, area}, {u"CS_TIP_HABITESE"_s, kind},
                   {u"DT_HABITESE"_s, date}},
                  u"SEQUENCIAL_HABITESE"_s)
        .toInt();
}

void RelatorioPeriodoDatabase::SetUp()
{
    RegistrationDatabase::SetUp();
    addOwner(u"11144477735"_s, {{u"NM_RESPONSAVEL"_s, u"JOSÉ DA CONCEIÇÃO"_s}});
    addOwner(u"12345678000195"_s, {{u"NM_RESPONSAVEL"_s, u"CONSTRUTORA ÁGUA VERDE LTDA"_s}});
    const QDate saved(2026, 3, 20);

    // New construction of 120.5 m² (total 120.5), two certificates in the month.
    const int casa = addWork(u"11144477735"_s, saved,
                             {{u"NM_OBRA"_s, u"RESIDÊNCIA CONCEIÇÃO"_s}, {u"ID_ALVARA"_s, u"12/2026"_s},
                              {u"DT_ALVARA"_s, at(3, 2)}, {u"VL_AREA_CONSTR"_s, 120.5},
                              {u"COMPL_ENDERECO"_s, u"CASA 2"_s}});
    addCertificate(casa, u"7/2026"_s, u"P"_s, at(3, 10), 60.25);
    addCertificate(casa, u"8/2026"_s, u"T"_s, at(3, 31, 15, 30), 120.5);
    // Addition and renovation: the total is 200 + 50 - 0; the renovation is not added.
    const int loja = addWork(u"12345678000195"_s, saved,
                             {{u"NM_OBRA"_s, u"AMPLIAÇÃO DA LOJA"_s}, {u"ID_ALVARA"_s, u"13/2026"_s},
                              {u"DT_ALVARA"_s, at(3, 31, 17, 45)}, {u"VL_AREA_CONSTR"_s, 0.0},
                              {u"VL_AREA_EXISTENTE"_s, 200.0}, {u"VL_AREA_ACRES"_s, 50.0},
                              {u"VL_AREA_REFOR"_s, 30.0}, {u"NU_ENDERECO"_s, QVariant()}});
    // The same work has a second owner: it is still one permit.
    insert(u"VINCULO"_s, {{u"ID_RESPONSAVEL"_s, u"11144477735"_s}, {u"ID_OBRA"_s, loja},
                          {u"CS_TIPO_RESPONSAVEL"_s, u"3"_s}, {u"TP_QUALIFIC_KELM"_s, u"52"_s}});
    // Demolition and new construction: 90 existing, 90 demolished, 150 new.
    addWork(u"12345678000195"_s, saved,
            {{u"NM_OBRA"_s, u"PRÉDIO COMERCIAL"_s}, {u"ID_ALVARA"_s, u"14/2026"_s}, {u"DT_ALVARA"_s, at(3, 15)},
             {u"VL_AREA_EXISTENTE"_s, 90.0}, {u"VL_AREA_DEMOL"_s, 90.0}, {u"VL_AREA_CONSTR"_s, 150.0}});

    // Outside the month: a permit of February and one of April, a certificate of April.
    const int antiga = addWork(u"11144477735"_s, saved,
                               {{u"ID_ALVARA"_s, u"11/2026"_s}, {u"DT_ALVARA"_s, at(2, 28, 23, 59)}});
    addCertificate(antiga, u"9/2026"_s, u"T"_s, at(4, 1), 80.0);
    addWork(u"11144477735"_s, saved, {{u"ID_ALVARA"_s, u"15/2026"_s}, {u"DT_ALVARA"_s, at(4, 1)}});
    // A permit date without a number, and a work never completed.
    addWork(u"11144477735"_s, saved, {{u"ID_ALVARA"_s, u" "_s}, {u"DT_ALVARA"_s, at(3, 5)}});
    const int incompleta =
        insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"INCOMPLETA"_s}, {u"ID_ALVARA"_s, u"16/2026"_s}, {u"DT_ALVARA"_s, at(3, 6)},
                           {u"VL_AREA_CONSTR"_s, 70.0}},
               u"ID_OBRA"_s)
            .toInt();
    addCertificate(incompleta, u"10/2026"_s, u"P"_s, at(3, 7), 35.0);
}

} // namespace vireo::registration::test
