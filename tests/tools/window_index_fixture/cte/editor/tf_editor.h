/* Declares a class with two bases and another that reaches TF_Base through it. */
class TF_Editor : public TF_Base, public Outro {
};
class TF_EditorItem : public TF_Editor {
};
