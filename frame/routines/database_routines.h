#pragma once
// Shared database routines: lookups, keys, selection lists, SQL text rewriting, messages and checks.
// Each routine runs its own query on "Data_Base" and caches nothing.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace db {
class Connection;
class Query;
class Params;
} // namespace db

namespace frame {

// The session of "Data_Base", the program's main connection.
db::Connection& ConexaoPrincipal();

// Lookups. Table, column, key and condition arguments are program constants, never typed text; values
// are bound. The key goes to ":1"; a condition that needs a value of its own names a parameter
// (":id_cte") and passes the value in Parametros.
// BuscaValorCampo binds the key as text and answers the first column of the first row, null for none.
QVariant BuscaValorCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                         const QString& Condicao, const QVariant& Valor, const QVariantMap& Parametros = {});
// BuscaRegistro binds the key with its own type; one input-output parameter per column (named and typed
// after it, the value as text, empty for null), or nullptr when there is no row.
std::unique_ptr<db::Params> BuscaRegistro(const QString& Tabela, const QString& Campos, const QString& CampoChave,
                                          const QString& Condicao, const QVariant& Valor,
                                          const QVariantMap& Parametros = {});
QVariant ValorConfiguracao(const QString& Campo);
QVariant EmpresaAtual();
QString UsuarioBanco();
int CodigoUsuarioBanco();
QString NomeInstalacao();
QString NomeEmpresa(double CodigoEmpresa);
std::unique_ptr<QImage> LogotipoEmpresa();
QString RamoAtividadeEmpresa(double CodigoEmpresa);
int EntidadeAtiva(double IdEntidade);
QDateTime DataHoraServidor();

// Keys.
double ProximoValorSequencia(const QString& Sequencia);
double ProximoCodigo(const QString& Campo, const QString& Tabela);

// Selection lists of talmo.clausula_in.
void LimpaClausulaIn(int Chave);
void InsereClausulaIn(int Chave, const QVariant& Valor);
// Many numbers of one list in one statement.
void InsereClausulaIn(int Chave, const QList<qint64>& Numeros);

// SQL text.
db::Query* AbreConsulta(std::unique_ptr<db::Query>& Query, const QString& SQL);
void SubstituiTextoSQL(db::Query& Query, const QString& Procurado, const QString& Novo);
void AlternaBlocosSQL(db::Query& Query, const QStringList& Blocos, bool Ativar);
// The text rewrite of AlternaBlocosSQL on a plain SQL text.
QString AlternaBlocos(const QString& sql, const QStringList& Blocos, bool Ativar);

// Messages and checks.
QString TraduzMensagemPkg(const QString& Mensagem);
bool CNPJValido(const QString& CNPJ);
bool RecursoIntegracaoExiste(const QString& NomeApi, const QString& NomeRecurso);
void VerificaPermissaoCTe();
bool TemPermissao(const QString& Acao, const QString& Janela);
bool BoletoHomologado(const QString& Conta, bool Avisar, double SequencialContaCorrente, double IdEspecieCobranca);
QString NumeroTituloReceberFormatado(const QString& NumeroTitulo, const QString& Separador, const QString& Formato,
                                     double CodigoEmpresa, double Parcela);
int VerificaLiberacaoVencimento(const QString& NumeroTitulo, const QString& UsuarioLiberado, double CodigoEmpresa,
                                double CodigoFornecedor, const QDateTime& DataVencimento);

} // namespace frame
