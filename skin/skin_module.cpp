// The skin library; its parts are added as they are built.
namespace skin {
int moduleAnchor() { return 0; }
}
