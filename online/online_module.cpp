// The online library; its parts are added as they are built.
namespace online {
int moduleAnchor() { return 0; }
}
