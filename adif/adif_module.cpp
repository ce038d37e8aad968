// The adif library; its parts are added as they are built.
namespace adif {
int moduleAnchor() { return 0; }
}
