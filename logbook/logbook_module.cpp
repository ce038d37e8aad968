// The logbook library; its parts are added as they are built.
namespace logbook {
int moduleAnchor() { return 0; }
}
