void installWindows()
{
    registroCreation().install([] { return nullptr; });
}
//   TF_Registro: installed above.
//   TF_Base: base of TF_Registro.
//   TF_EditorItems: a name that only starts like a window's.
