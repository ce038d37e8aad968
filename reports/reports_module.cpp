// The reports library; its parts are added as they are built.
namespace reports {
int moduleAnchor() { return 0; }
}
