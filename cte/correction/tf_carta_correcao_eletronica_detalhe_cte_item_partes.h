#pragma once
// The CTe parties of the item editor's address groups: the columns of the CTe's copy of each party and
// the catalogue keys of its address rows.
#include <QString>

namespace cte::cce_item {

struct Parte {
    const char* grupoEndereco; // "Endereço …"
    const char* grupoParte;    // the group that also changes the party (shipper, receiver), or null
    const char* prefixo;       // of the CTe's columns and of the catalogue keys
    const char* logradouro;    // street
    const char* cidadeIbge;    // city's IBGE code
    const char* propriedade;   // the CTe's rural property column
    const char* chavePropriedade; // its catalogue key
};

inline constexpr Parte kPartes[] = {
    {"Endereço Destinatário", nullptr, "DESTINATARIO_", "LOGRADOURO", "CIDADE_COD_IBGE", "ID_PROPRIEDADE",
     "ID_PROPRIEDADE"},
    {"Endereço Remetente", nullptr, "REMETENTE_", "LOGRADOURO", "CIDADE_CODIGO_IBGE", "ID_PROPRIEDADE_RURAL",
     "ID_PROPRIEDADE_RURAL"},
    // the receiver's property key is the catalogue's, though its CTe column is RECEBEDOR_ID_PROPRIEDADE
    {"Endereço Recebedor", "Recebedor", "RECEBEDOR_", "ENDERECO", "CIDADE_CODIGO_IBGE", "ID_PROPRIEDADE",
     "ID_PROPRIEDADE_RURAL"},
    {"Endereço Tomador", nullptr, "TOMADOR_", "LOGRADOURO", "CIDADE_CODIGO_IBGE", "ID_PROPRIEDADE_RURAL",
     "ID_PROPRIEDADE_RURAL"},
    {"Endereço Expedidor", "Expedidor", "EXPEDIDOR_", "ENDERECO", "CIDADE_CODIGO_IBGE", "ID_PROPRIEDADE",
     "ID_PROPRIEDADE"},
};

// The party of an address group or of "Expedidor"/"Recebedor" (exact names); null for any other.
inline const Parte* parteDoGrupo(const QString& grupo)
{
    for (const Parte& p : kPartes)
        if (grupo == QString::fromUtf8(p.grupoEndereco) || (p.grupoParte && grupo == QLatin1String(p.grupoParte)))
            return &p;
    return nullptr;
}

} // namespace cte::cce_item
