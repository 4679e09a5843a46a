// editorCreation().install(...) in a comment is no install
static const bool instalado = (editorCreation().install([] { return nullptr; }), true);
