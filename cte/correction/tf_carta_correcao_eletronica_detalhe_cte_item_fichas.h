#pragma once
// Helpers of the item editor's group panels: rows of caption and value labels, and one-off lookups.
#include "platform/db/query.h"
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

namespace ui {
class Control;
class Label;
class PlacedPanel;
} // namespace ui

namespace cte::cce_item {

// A placed panel at the top of the group panel, as high as its rows (20 pixels apart, or `passo`).
ui::PlacedPanel* ficha(ui::Control* painel, const QString& nome, int linhas, int passo = 20);
// Row `linha` of a ficha: the caption at the left, the value label (named `nome`, empty) after it.
ui::Label* linhaFicha(ui::PlacedPanel* ficha, int linha, const QString& rotulo, const QString& nome, int passo = 20);
constexpr int kEsquerdaValor = 136;

// A query over the database run once with its parameters bound.
std::unique_ptr<db::Query> consulta(const QStringList& sql,
                                    std::initializer_list<std::pair<const char*, QVariant>> parametros);

// A column of a look-up's row as text (null: empty) or number (null: 0).
QString texto(const db::Query& q, const char* campo);
double numero(const db::Query& q, const char* campo);
// The information box of an unknown code ("ATENÇÃO: … não cadastrado!").
void informa(const QString& mensagem);

// A number as the labels show it ("0.00": two places, decimal comma).
QString doisDecimais(const QVariant& valor);

} // namespace cte::cce_item
