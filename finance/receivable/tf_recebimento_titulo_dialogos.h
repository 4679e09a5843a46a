#pragma once
// The dialogs a settlement hands its work rows to, by the type's letter: bank receipt (B), pre-dated
// cheques (C) and conversion into new titles (V). Each dialog's source file installs its creator; the
// settlement window shows the dialog modally and frees it. Until a creator is installed the settlement
// stops with the error naming the dialog.
#include "frame/api/creation_point.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace ui {
class Form;
}

namespace finance {

class TF_Recebimento_Titulo;

// What the bank receipt dialog is given before it shows: its date, total label, document, history code
// (whose exit step the dialog runs) and index label; its operation is "N".
struct PreparoRecebimentoBanco {
    QDate data;
    QString total;
    QString documento;
    QVariant historico;
    QString indice;
};

frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*, const PreparoRecebimentoBanco&>& bancoCreation();
// The cheque dialog with its operation "N" (the cheque list is reopened for the new cheques first).
frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*>& chequeCreation();
// The conversion dialog with its destination-title list reopened.
frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*>& conversaoCreation();
// The promissory notes of the titles, previewed.
frame::CreationPoint<void, const QList<qint64>&>& notaPromissoriaCreation();

} // namespace finance
