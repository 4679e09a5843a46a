// Entry points of the module; the frame fills them in.
