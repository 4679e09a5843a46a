#pragma once
// What the receivable and payable instalment windows share on screen: the "&OK" button before "&Sair", the
// body panel and its captions.
namespace ui {
class Control;
class Label;
class Panel;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace finance {

// "&OK" ("Grava e fecha a tela") on the window's tool bar, with "&Sair" moved after it.
ui::SpeedButton* BotaoOKParcelas(ui::ToolBar* barra, ui::SpeedButton* sair);
// The body of the window: the client area with a margin.
ui::Panel* CorpoParcelas(ui::Control* janela);
// A caption (width 0: its natural width).
ui::Label* RotuloParcelas(ui::Control* pai, const char* nome, const char* texto, int largura);

} // namespace finance
