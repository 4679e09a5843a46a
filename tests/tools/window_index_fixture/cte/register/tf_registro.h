class TF_Base : public ui::Form {
};
class TF_Registro final : public TF_Base {
};
// not a window
class Leitor : public Objeto {
};
