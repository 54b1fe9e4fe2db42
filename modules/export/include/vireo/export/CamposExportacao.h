/*
 * Describes fixed-width lines as constant tables, each entry giving a field's name, type letter,
 * starting position and width, with positions counted from 1. The line lengths are stated
 * separately, and a compile-time check walks each table to prove that its fields follow on without
 * gaps and end at that length. Changing a width therefore means moving the start of every later
 * field and correcting the length, or the header no longer compiles. An entry of type X lies over
 * other fields and is left out of the check.
 */
#pragma once

#include "vireo/export/rCampos.h"

#include <array>

// The layout of the export file: one table per line type, its fields contiguous and in
// position order. Work and certificate fields are named after the columns they are read from.
namespace vireo::exportacao {

// The last field starts at 313 and is 60 wide, so the line ends at 313 + 60 - 1 = 372. The array
// size is written by hand: too many entries do not compile, and too few leave zeroed ones at the
// end, which the contiguity check rejects.
inline constexpr std::array<rCampos, 20> aHeader = {{
    {u"CS_TIPO", 'V', 1, 1, 0, 1},
    {u"ID_MUNICIPIO", 'V', 2, 5, 0, 1},
    {u"DT_ENVIO", 'D', 7, 8, 0, 1},
    {u"HR_ENVIO", 'H', 15, 6, 0, 1},
    {u"COMP_DADOS", 'C', 21, 6, 0, 1},
    {u"IN_MOVIMENTO", 'V', 27, 1, 0, 1},
    {u"ID_PREFEITURA", 'V', 28, 14, 0, 1},
    {u"CS_ORIGEM", 'V', 42, 2, 0, 1},
    {u"NM_PREFEITURA", 'V', 44, 55, 0, 1},
    {u"ID_DEPARTAMENTO", 'V', 99, 55, 0, 0},
    {u"NM_CIDADE", 'V', 154, 30, 0, 1},
    {u"VERSAO_SIS", 'V', 184, 10, 0, 0},
    {u"NM_ENDERECO", 'V', 194, 55, 0, 1},
    {u"NU_ENDERECO", 'V', 249, 10, 0, 1},
    {u"COMPL_ENDERECO", 'V', 259, 10, 0, 1},
    {u"NM_BAIRRO", 'V', 269, 20, 0, 1},
    {u"NU_CEP", 'V', 289, 8, 0, 1},
    {u"CS_UF", 'V', 297, 2, 0, 1},
    {u"NU_TELEFONE", 'V', 299, 14, 0, 1},
    {u"TE_EMAIL", 'V', 313, 60, 0, 0},
}};

// TIPOS_E_AREAS breaks the position order on purpose. It starts at 732 and is 48 wide, so it
// covers 732 to 779, the same characters as the fields from TIPO_OCUP_CONSTRU to AREA_REFORMA. If
// one of those moves or changes width, this entry must be adjusted by hand, because the check
// skips it.
inline constexpr std::array<rCampos, 58> aRegTipo2 = {{
    {u"CS_TIPO", 'V', 1, 1, 0, 1},
    {u"TIPO_RESPONSAVEL", 'V', 2, 1, 0, 1},
    {u"IDENTIFICACAO_RESPONSAVEL", 'V', 3, 14, 0, 1},
    {u"NOME_RESPONSAVEL", 'V', 17, 55, 0, 1},
    {u"ENDERECO_RESPONSAVEL", 'V', 72, 55, 0, 1},
    {u"BAIRRO_RESPONSAVEL", 'V', 127, 20, 0, 1},
    {u"CEP_RESPONSAVEL", 'V', 147, 8, 0, 1},
    {u"UF_RESPONSAVEL", 'V', 155, 2, 0, 1},
    {u"MUNICIPIO_RESPONSAVEL", 'V', 157, 6, 0, 1},
    {u"DDD_TEL_RESPONSAVEL", 'V', 163, 4, 0, 0},
    {u"TELEFONE_RESPONSAVEL", 'V', 167, 12, 0, 0},
    {u"DDD_FAX_RESPONSAVEL", 'V', 179, 4, 0, 0},
    {u"FAX_RESPONSAVEL", 'V', 183, 12, 0, 0},
    {u"EMAIL_RESPONSAVEL", 'V', 195, 60, 0, 0},
    {u"TP_VINCULO", 'V', 255, 2, 0, 1},
    {u"DT_VINCULO", 'D', 257, 8, 0, 1},
    {u"ENDERECO_CORR_RESPONSAVEL", 'V', 265, 55, 0, 0},
    {u"BAIRRO_CORR_RESPONSAVEL", 'V', 320, 20, 0, 0},
    {u"CEP_CORR_RESPONSAVEL", 'V', 340, 8, 0, 0},
    {u"MUNICIPIO_CORR_RESPONSAVEL", 'V', 348, 6, 0, 0},
    {u"TIPO_RESPONSAVEL_SOLIDARIO", 'V', 354, 1, 0, 0},
    {u"IDENT_RESPONSAVEL_SOLIDARIO", 'V', 355, 14, 0, 0},
    {u"NOME_RESPONSAVEL_SOLIDARIO", 'V', 369, 55, 0, 0},
    {u"ENDERECO_RESPONSAVEL_SOLIDARIO", 'V', 424, 55, 0, 0},
    {u"BAIRRO_RESPONSAVEL_SOLIDARIO", 'V', 479, 20, 0, 0},
    {u"CEP_RESPONSAVEL_SOLIDARIO", 'V', 499, 8, 0, 0},
    {u"UF_RESPONSAVEL_SOLIDARIO", 'V', 507, 2, 0, 0},
    {u"MUNICIPIO_RESPONSAVEL_SOLIDARIO", 'V', 509, 6, 0, 0},
    {u"NUMERO_ALVARA", 'V', 515, 15, 0, 0},
    {u"DATA_ALVARA", 'D', 530, 8, 0, 0},
    {u"NOME_OBRA", 'V', 538, 55, 0, 1},
    {u"ENDERECO_OBRA", 'V', 593, 55, 0, 1},
    {u"BAIRRO_OBRA", 'V', 648, 20, 0, 1},
    {u"CEP_OBRA", 'V', 668, 8, 0, 1},
    {u"UF_OBRA", 'V', 676, 2, 0, 1},
    {u"MUNICIPIO_OBRA", 'V', 678, 6, 0, 1},
    {u"DDD_TEL_OBRA", 'V', 684, 4, 0, 0},
    {u"TELEFONE_OBRA", 'V', 688, 12, 0, 0},
    {u"DDD_FAX_OBRA", 'V', 700, 4, 0, 0},
    {u"FAX_OBRA", 'V', 704, 12, 0, 0},
    {u"DATA_INICIO_OBRA", 'D', 716, 8, 0, 0},
    {u"DATA_FIM_OBRA", 'D', 724, 8, 0, 0},
    {u"TIPO_OCUP_CONSTRU", 'N', 732, 1, 0, 0},
    {u"TIPO_CONSTRUCAO", 'N', 733, 1, 0, 0},
    {u"AREA_CONSTRUCAO", 'N', 734, 8, 2, 0},
    {u"TIPO_OCUP_DEMOL", 'N', 742, 1, 0, 0},
    {u"TIPO_DEMOLICAO", 'N', 743, 1, 0, 0},
    {u"AREA_DEMOLICAO", 'N', 744, 8, 2, 0},
    {u"TIPO_OCUP_ACRES", 'N', 752, 1, 0, 0},
    {u"TIPO_ACRESCIMO", 'N', 753, 1, 0, 0},
    {u"AREA_ACRESCIMO", 'N', 754, 8, 2, 0},
    {u"AREA_EXISTENTE", 'N', 762, 8, 2, 0},
    {u"TIPO_OCUP_REFOR", 'N', 770, 1, 0, 0},
    {u"TIPO_REFORMA", 'N', 771, 1, 0, 0},
    {u"AREA_REFORMA", 'N', 772, 8, 2, 0},
    {u"NUMERO_UNIDADES", 'N', 780, 5, 0, 1},
    {u"NUMERO_PAVIMENTOS", 'N', 785, 5, 0, 1},
    {u"TIPOS_E_AREAS", 'X', 732, 48, 0, 1},
}};

// The area takes 25 to 32, which leaves position 33 for the single character that ends the line.
inline constexpr std::array<rCampos, 5> aRegTipo3 = {{
    {u"CS_TIPO", 'V', 1, 1, 0, 0},
    {u"NUMERO_HABITESE", 'V', 2, 15, 0, 0},
    {u"DATA_HABITESE", 'D', 17, 8, 0, 0},
    {u"AREA_HABITESE", 'N', 25, 8, 2, 0},
    {u"TIPO_HABITESE", 'V', 33, 1, 0, 0},
}};

inline constexpr std::array<rCampos, 2> aRegTipo4 = {{
    {u"CS_TIPO", 'V', 1, 1, 0, 1},
    {u"QT_REGISTROS", 'N', 2, 6, 0, 1},
}};

// Line lengths that the tables add up to.
inline constexpr int TamanhoHeader = 372;
// Set by NUMERO_PAVIMENTOS, 785 + 5 - 1 = 789, and not by the table's last entry, which lies over
// earlier positions.
inline constexpr int TamanhoReg2 = 789;
inline constexpr int TamanhoReg3 = 33;
inline constexpr int TamanhoReg4 = 7;

} // namespace vireo::exportacao

namespace vireo::exportacao::detail {

// True when the fields follow each other without gap or overlap and end at the length.
template <size_t N>
constexpr bool contiguos(const std::array<rCampos, N> &campos, int tamanho)
{
    // The position where the next field has to start; the first one must start at 1.
    int proximo = 1;
    for (const rCampos &c : campos) {
        if (c.Tipo == 'X')
            continue;
        // A start above proximo is a gap and one below it an overlap. A width of zero or less is
        // refused as well, since such a field would not move the position forward.
        if (c.Inicio != proximo || c.Tamanho <= 0)
            return false;
        proximo += c.Tamanho;
    }
    // After the last field proximo is one past the end of the line. For aRegTipo4 it goes from 1
    // to 2 to 8, which equals 7 + 1.
    return proximo == tamanho + 1;
}

// Evaluated by the compiler in every source that includes this header, so a misplaced field stops
// the build and costs nothing at run time. A new table needs its own line here to be covered.
static_assert(contiguos(aHeader, TamanhoHeader));
static_assert(contiguos(aRegTipo2, TamanhoReg2));
static_assert(contiguos(aRegTipo3, TamanhoReg3));
static_assert(contiguos(aRegTipo4, TamanhoReg4));

} // namespace vireo::exportacao::detail
