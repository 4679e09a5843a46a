/*
 * Gives the fixture's windows their common root, an empty class over Widget.
 */
namespace ui {
class Form : public Widget {
};
}
