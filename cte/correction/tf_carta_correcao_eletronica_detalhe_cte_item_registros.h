#pragma once
// The item editor's records of the current and the new row of each compound group.
#include "platform/db/decimal.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace cte {

// A text of at most N characters: a longer value is cut at N when stored.
template <int N>
class TextoN {
public:
    TextoN() = default;
    TextoN(const QString& s)
        : v_(s.left(N))
    {
    }
    TextoN& operator=(const QString& s)
    {
        v_ = s.left(N);
        return *this;
    }
    operator const QString&() const { return v_; }
    const QString& text() const { return v_; }

private:
    QString v_;
};

struct TVeiculo {
    double idCteVeiculo = 0;
    double codigoEquipamento = 0;
    TextoN<15> renavam;
    TextoN<10> placaVeiculo;
    double tarakg = 0;
    double capacidadeKg = 0;
    double capacidadeM3 = 0;
    TextoN<1> tipoPropriedadeVeiculo; // "1" own, "2" third party
    double tipoVeiculo = 0;
    TextoN<2> tipoRodado;
    TextoN<2> tipoCarroceria;
    TextoN<2> uf;
    TextoN<20> cnpjCpfProprietario;
    QVariant rntrcProprietario; // null when not third party
    TextoN<60> razaoSocialProprietario;
    TextoN<20> inscricaoProprietario;
    TextoN<2> ufProprietario;
    TextoN<1> tipoProprietario; // "F" person, "J" company
    int numeroItemAlterado = 0;
};

struct TMotorista {
    double idCTeMotorista = 0;
    double codigoMotorista = 0;
    TextoN<20> cpf;
    TextoN<60> nome;
    int numeroItemAlterado = 0;
};

struct TSeguro {
    double idCTeSeguro = 0;
    double responsavelSeguro = 0;
    TextoN<30> nomeSeguradora;
    TextoN<20> numeroApolice;
    db::Decimal valorCarga;
    double idSeguradora = 0;
    int numeroItemAlterado = 0;
};

struct TDocumento {
    double idCteDocumento = 0;
    TextoN<3> serie;
    double numero = 0;
    QDateTime dataEmissao;
    db::Decimal baseCalculoIcms;
    db::Decimal valorIcms;
    db::Decimal baseCalculoIcmsSt;
    db::Decimal valorIcmsSt;
    db::Decimal valorTotalProdutos;
    db::Decimal valorTotal;
    double codigoNaturezaOperacao = 0;
    TextoN<44> nfeChaveAcesso;
    TextoN<9> nfePin;
    TextoN<20> cnpj;
    TextoN<20> inscricaoEstadual;
    int numeroItemAlterado = 0;
};

struct TLocal {
    double idCidade = 0;
    double codigoCidade = 0;
    TextoN<40> descricaoCidade;
    double codigoIBGE = 0;
    TextoN<2> uf;
    int numeroItemAlterado = 0;
};

struct TEndereco {
    TextoN<40> cep;
    TextoN<40> endereco;
    QString numero;
    TextoN<40> bairro;
    double codigoPaisIBGE = 0;
    TextoN<40> descricaoPais;
    TextoN<40> descricaoCidade;
    double codigoIBGE = 0;
    TextoN<2> uf;
    double tipoEndereco = 0; // 0 main, 1 delivery place, 2 rural property
    int numeroItemAlterado = 0;
    double idEntidade = 0;
    double idPropriedade = 0;
};

struct TEntidade {
    double idEntidade = 0;
    TextoN<20> cnpj;
    TextoN<20> cpf;
    QString nome;
    TextoN<20> fone;
    int numeroItemAlterado = 0;
    TEndereco endereco;
    TextoN<40> IE;
};

struct TTipoServico {
    double idServico = 0;
    TextoN<255> descricao;
};

// The cleared values by which the item save tells an empty choice.
TVeiculo veiculoLimpo();
TMotorista motoristaLimpo();
TSeguro seguroLimpo();
TDocumento documentoLimpo();
TLocal localLimpo();
TEndereco enderecoLimpo();
// Only the party's own fields: the embedded address and the item number stay as they were.
void limpaEntidade(TEntidade& entidade);

} // namespace cte
